// The price of the configured print: asked one second after the last
// change, then the room redrawn and the print checked again.
#include <QCoreApplication>

#include "app/App.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "platform/BlockingWait.h"
#include "platform/Guarded.h"
#include "platform/PendingEvents.h"
#include "printing/Price.h"
#include "service/Requests.h"

// Turns the selected artwork's caption into publisher and image ids, sends them with the media
// profile and the two size texts, and writes the quote to the price label. An early return inside
// the lambda leaves only the lambda, so Timer_Pricing_Action still goes on to the room and the
// checks.
void W_Main::PVXupdatePrice() {
  guarded(logFn(), {QStringLiteral("Error PVXupdatePrice")}, [this] {
    App::debuglog(QStringLiteral("Updating Price starts"));
    const QString caption = captionOf(Label_SelectedPVX);
    if (caption.isEmpty()) return;
    const price::ArtworkIds ids = price::idsOfCaption(caption);
    if (!ids.ok) {
      // No artwork key (the "-" before any choice): nothing to price.
      App::debuglog(QStringLiteral("No artwork to price: ") + caption);
      if (Label_calculatedPrice) Label_calculatedPrice->setText(QStringLiteral("-"));
      return;
    }
    App::debuglog(QStringLiteral("About to update price of ") + caption);
    App::debuglog(QStringLiteral("Publisher=") + ids.publisher);
    App::debuglog(QStringLiteral("ItemName=") + ids.image);
    const price::Json body =
        price::requestBody(APIkey, ids, captionOf(LabelPVXprofile), textOf(TextField_RLwidth),
                           textOf(TextField_RLheight), Metric);
    CallOptions options;
    options.sessionTimeoutSeconds = int(timeout);
    const ServiceAnswer answer = callService(Request::Price, body, logFn(), options);
    App::debuglog(QStringLiteral("Let's check the result"));
    // The refusal is looked for in the percent-decoded text, while the quote below is parsed from
    // the answer as it came. The test comes first, so a refused request never reaches the parser.
    if (price::isRefusal(percentDecode(answer.text))) {
      App::debuglog(QStringLiteral("Error refreshing price"));
      if (Label_calculatedPrice) Label_calculatedPrice->setText(QStringLiteral("-"));
      if (Label_pricedebug) Label_pricedebug->setText(QStringLiteral("Unauthorized"));
      return;
    }
    const price::Quote q = price::readQuote(parseServiceAnswer(answer.text.toUtf8(), true));
    App::debuglog(QStringLiteral("Price=") + price::amount(q.price));
    App::debuglog(QStringLiteral("Royalty=") + price::amount(q.royalty));
    App::debuglog(QStringLiteral("MediaCost=") + price::amount(q.mediaCost));
    if (!q.usable()) {
      App::debuglog(QStringLiteral("Price not usable: no price shown"));
      if (Label_calculatedPrice) Label_calculatedPrice->setText(QStringLiteral("-"));
      // Clears an "Unauthorized" left by an earlier refusal, which would not describe this answer.
      if (Label_pricedebug) Label_pricedebug->setText(QString());
      return;
    }
    if (Label_pricedebug) Label_pricedebug->setText(QString());
    if (Label_calculatedPrice)
      Label_calculatedPrice->setText(
          price::label(q, textOf(TextField_VAT), Strings::text(QStringLiteral("Strings.VAT"))));
  });
}

void W_Main::Timer_Pricing_Action() {
  // Timers run inside a wait that blocks the window; the price and the
  // checks after it wait for its end, as they did when nothing ran there.
  if (BlockingWait::depth() > 0) {
    // Starting the timer again postpones the whole step, so the price is tried once more after
    // another full interval.
    if (Timer_Pricing) Timer_Pricing->Reset();
    return;
  }
  if (Label_calculatedPrice)
    Label_calculatedPrice->setText(Strings::text(QStringLiteral("Strings.PleaseWait")));
  // Lets the wait text be painted before the price request holds up this function.
  pendingevents::runExceptInput();
  PVXupdatePrice();
  WallArtPic = CreateRoom();
  if (CanvasRoom) CanvasRoom->repaint();
  // The order matters: PVXcheckSize may enable the order button, while CheckCanvasEdge can only
  // disable it. Run the other way round, a failed edge could end with the button enabled.
  PVXcheckSize();
  CheckCanvasEdge();
  // The label is compared with the translated text, so the focus moves only while the help asks
  // for a size in the current language.
  if (Label_ScaleHelp && TextField_SizeRef &&
      Label_ScaleHelp->text() == Strings::text(QStringLiteral("Strings.ChooseSize")))
    TextField_SizeRef->setFocus();
}

// Prices at once if a change is still waiting for the timer. The timer is stopped first so that it
// does not fire again for the same change. True means that pricing was armed, not that a price
// arrived: under a blocking wait the action only arms the timer again.
bool W_Main::runArmedPricing() {
  if (!Timer_Pricing || !Timer_Pricing->isActive()) return false;
  Timer_Pricing->stop();
  Timer_Pricing_Action();
  return true;
}
