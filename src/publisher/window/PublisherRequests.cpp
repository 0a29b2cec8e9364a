// The publisher administration's requests: pricing factors, stored
// defaults, the publisher's media with their update, addition and removal,
// and the business defaults.
#include <memory>

#include "app/App.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Guarded.h"
#include "publisher/BusinessDefaults.h"
#include "publisher/MediaRequests.h"
#include "publisher/PublisherDefaults.h"
#include "publisher/PublisherFactors.h"
#include "publisher/PublisherMediaList.h"
#include "publisher/window/MediaFormWindow.h"
#include "service/Requests.h"

namespace {

// Turns a null control pointer into an exception that names the control, so callers can use the
// result without a check of their own. The reference does not own the control.
template <class Control>
Control& need(Control* control, const char* name) {
  if (!control) throw NilObjectException(std::string("no control ") + name);
  return *control;
}

// The media form as the media requests read it. Nothing is checked here.
mediarequests::FormInput readMediaForm(W_Main& w) {
  // Every control read here must exist, even one that the request at hand does not use: addBody
  // ignores the available flag, yet an absent check box still stops the addition.
  mediarequests::FormInput f;
  f.idText = need(w.TextField_MediaID, "TextField_MediaID").text();
  f.chosenName = need(w.PopupMenu_MediaPricing, "PopupMenu_MediaPricing").SelectedRowText();
  f.factorText = need(w.TextField_MediaFactor, "TextField_MediaFactor").text();
  f.premium = need(w.CheckBox_isPremium, "CheckBox_isPremium").Value();
  f.costText = need(w.TextField_MediaCostValues, "TextField_MediaCostValues").text();
  const PopupMenu& unit = need(w.PopupMenu_MediaCostUnit, "PopupMenu_MediaCostUnit");
  // With no row chosen costUnit stays empty, and updateBody and addBody then throw.
  if (unit.SelectedRowIndex() >= 0) f.costUnit = unit.SelectedRowTag().toLongLong();
  f.fixedCostText = need(w.TextField_MediaFixedCostValue, "TextField_MediaFixedCostValue").text();
  f.available = need(w.CheckBox_isAvailable, "CheckBox_isAvailable").Value();
  return f;
}

}  // namespace

// Reading the fields and sending them both run under guardedOr, so an absent control and a failed
// request end in the same handler, which drops the message and writes one fixed debug line.
void W_Main::PVXupdateFactors() {
  guardedOr(
      [this] {
        publisherfactors::FieldTexts t;
        t.factorP = need(TextField_FactorP, "TextField_FactorP").text();
        t.costValue = need(TextField_CostValue, "TextField_CostValue").text();
        const PopupMenu& unit = need(PopupMenu_CostUnit, "PopupMenu_CostUnit");
        // Unlike the media form, an empty unit is no error here: readFields replaces it with 5.
        if (unit.RowCount() > 0 && unit.SelectedRowIndex() >= 0)
          t.costUnit = unit.SelectedRowTag().toLongLong();
        t.fixedCostValue = need(TextField_FixedCostValue, "TextField_FixedCostValue").text();
        t.premiumFactor = need(TextField_PremiumFactor, "TextField_PremiumFactor").text();
        t.exchangeGBP = need(TextField_GBP, "TextField_GBP").text();
        t.exchangeUSD = need(TextField_USD, "TextField_USD").text();
        t.exchangeEUR = need(TextField_EUR, "TextField_EUR").text();
        publisherfactors::send(APIkey, int(timeout), publisherfactors::readFields(t), logFn());
      },
      [](const QString&) { publisherfactors::reportSilentFailure(); });
}

// Shows the stored defaults in the pricing controls and keeps a complete set for later use. The
// two can differ: when the answer lacks one of the values, the fields present are still shown, but
// publisherDefaultsLoaded stays empty.
void W_Main::PVXgetPublisherDefaults() {
  using publisherdefaults::Field;
  App::debuglog(QStringLiteral("PVX GetPublisherDefaults"));
  // Whatever happens below, older values no longer stand for this account.
  publisherDefaultsLoaded.reset();
  // The key is cleared with the values, because the pair is only meaningful together.
  publisherDefaultsKey.clear();
  // The copy ties the values to the key they were requested with, even if APIkey changes before
  // the answer is stored.
  const QString key = APIkey;
  guarded(logFn(), {QStringLiteral("PVXgetPublisherDefaults exception error")}, [&] {
    ServiceAnswer answer;
    try {
      answer = callService(Request::PublisherDefaults, apiKeyBody(key), logFn());
    } catch (const JSONException&) {
      // The marker was there; the answer is no JSON object.
      App::debuglog(QStringLiteral("Defaults Received"));
      // Caught only for the log line above; the exception goes on to guarded.
      throw;
    }
    if (!answer.markerFound) {
      App::debuglog(QStringLiteral("Failed to retrieve defaults"));
      return;
    }
    App::debuglog(QStringLiteral("Defaults Received"));

    // Each answer field and the control that shows it.
    const std::pair<Field, QWidget*> shownIn[] = {
        {Field::PublisherID, Label_CurrentPublisherID},
        {Field::PublisherName, Label_currentPublisherName},
        {Field::CurrencyCode, Label_currency},
        {Field::CostValue, TextField_CostValue},
        {Field::FixedCostValue, TextField_FixedCostValue},
        {Field::PremiumFactor, TextField_PremiumFactor},
        {Field::FactorP, TextField_FactorP},
        {Field::CurrencyExchangeGBP, TextField_GBP},
        {Field::CurrencyExchangeUSD, TextField_USD},
        {Field::CurrencyExchangeEUR, TextField_EUR},
    };
    publisherdefaults::Sink sink;
    // shownIn is captured by reference, so the sink must not outlive this scope.
    sink.setText = [&shownIn](Field field, const QString& text) {
      for (const auto& [f, control] : shownIn)
        if (f == field) {
          if (!control) throw NilObjectException("a publisher defaults field is not built");
          control->setProperty("text", text);  // a label or a field alike
        }
    };
    sink.selectCostUnitRow = [this](int row) {
      PopupMenu& unit = need(PopupMenu_CostUnit, "PopupMenu_CostUnit");
      // The row comes from the fixed order of units in publisherdefaults, not from the pop-up:
      // code 6 gives row 4, which needs at least five rows here.
      if (row >= unit.RowCount()) throw NilObjectException("the cost unit pop-up lacks its rows");
      unit.SetSelectedRowIndex(row);
    };
    if (const auto factors = publisherdefaults::apply(answer.json, sink)) {
      // These are the numbers as received, not as displayed: a PremiumFactor of 1.234 is shown as
      // 1.23 but kept as 1.234, so sending it back loses nothing.
      publisherDefaultsLoaded = std::make_shared<const PublisherFactors>(*factors);
      publisherDefaultsKey = key;
    }
  });
}

// Refills the pop-up and PVXpublisherMedias in step, so that pop-up row n shows table row n, and
// then adds the new-medium row. mediaform::forChoice depends on that numbering and on the extra
// row being last.
void W_Main::PVXpublisherMedia() {
  App::debuglog(QStringLiteral("PVX Publisher Media query"));
  PopupMenu* popup = PopupMenu_MediaPricing;
  // The list ends with exactly one row that starts a new medium, whatever
  // became of the load.
  bool addNewListed = false;
  auto listAddNew = [&] {
    // The flag makes a repeated call harmless: if choosing row 0 throws after the row was added,
    // the call after guarded adds no second one.
    if (addNewListed || !popup) return;
    addNewListed = true;
    popup->AddRow(Strings::text(QStringLiteral("Strings.AddNew")));
  };
  const bool loaded = guarded(
      logFn(),
      {QStringLiteral("PVXmedia exception error"), QStringLiteral("Error updating PVX media popupmedia")},
      [&] {
        // The old rows go before the request is made, so a failed load leaves no earlier medium to
        // choose.
        need(popup, "PopupMenu_MediaPricing").RemoveAllRows();
        const ServiceAnswer answer = callService(Request::PublisherMedias, apiKeyBody(APIkey), logFn());
        if (!answer.markerFound) {
          App::debuglog(QStringLiteral("Failed to find medias"));
          listAddNew();
          return;
        }
        App::debuglog(QStringLiteral("Found medias"));
        const publishermedia::Read read = publishermedia::readMedia(
            answer.json, PVXpublisherMedias, logFn(), [popup](const QString& name) { popup->AddRow(name); });
        // This must come before a row is chosen, as forChoice takes the last row for a new medium:
        // with one medium, row 0 of 1 would mean a new one, row 0 of 2 the stored one.
        listAddNew();
        // Tests the rows stored, not the count in the answer; if every medium was left out,
        // nothing is chosen and the new-medium form is shown below.
        if (read.stored > 0) popup->SetSelectedRowIndex(0);
      });
  if (!loaded) listAddNew();
  // No medium chosen: nothing may be updated or removed, a new one may be added.
  if (popup && popup->SelectedRowIndex() < 0) showNewMediumForm(*this);
}

// The three media requests fail loudly: a failure here skips the handler's
// reload and reaches the application's handler.
void W_Main::PVXupdateMedia() {
  // The form is read and the body built before send starts, so an absent control or cost unit
  // throws before any call is made.
  mediarequests::send(Request::MediaUpdate, mediarequests::updateBody(APIkey, readMediaForm(*this)), logFn(),
                      {int(timeout)});
}

void W_Main::PVXaddMedia() {
  mediarequests::send(Request::MediaAdd, mediarequests::addBody(APIkey, readMediaForm(*this)), logFn(),
                      {int(timeout)});
}

void W_Main::PVXremoveMedia() {
  // Only the identifier is read, so a removal does not depend on a chosen cost unit.
  const QString id = need(TextField_MediaID, "TextField_MediaID").text();
  mediarequests::send(Request::MediaRemove, mediarequests::removeBody(APIkey, id), logFn(), {int(timeout)});
}

void W_Main::PVXgetBusinessdefault() {
  App::debuglog(QStringLiteral("PVX BusinessDefault"));
  guarded(logFn(), {QStringLiteral("Business defaults request ended by an exception")}, [this] {
    ServiceAnswer answer;
    try {
      answer = callService(Request::BusinessDefaults, businessdefaults::requestBody(APIkey), logFn());
    } catch (const JSONException&) {
      // A JSONException is taken to mean that the marker was found, as in PVXgetPublisherDefaults,
      // so receipt is logged before the exception goes on.
      App::debuglog(QStringLiteral("Defaults Received"));
      throw;
    }
    // The outcome is only logged; no control or member takes a value from this answer.
    App::debuglog(answer.markerFound ? QStringLiteral("Defaults Received")
                                     : QStringLiteral("Failed to retrieve defaults"));
  });
}
