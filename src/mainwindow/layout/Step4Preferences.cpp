// Building step 4: the business lines and PIN of the login group, the login
// caption, the upload group with its automatic options and the panel of a
// manually described artwork.
#include <QRegularExpressionValidator>

#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/layout/Binding.h"
#include "mainwindow/layout/Steps.h"

// The tables here are laid out by hand, column by column, to be read
// against the window's design.
// clang-format off

namespace {
constexpr unsigned kAllEdges = LockLeft | LockTop | LockRight | LockBottom;
const QColor kCaption = rgb(0xF1EDED);
const QColor kWhite = rgb(0xFFFFFF);
const QColor kBlack = rgb(0x000000);

// The account group's lines, the upload frame and its groups.
const QString kAccount = QStringLiteral("RoundRectangle_TessivoPrefs");
const QString kUpload = QStringLiteral("RoundRectangle_Upload");
const QString kAuto = QStringLiteral("GroupBox_auto");
const QString kManual = QStringLiteral("GroupBox_manual");
constexpr int kPrefsPage = 2;
}  // namespace

DesignTable designStep4() {
  return {
      // ---- Business lines and PIN
      D("Label_Bus").in(kAccount, kPrefsPage).at(17, 170, 68, 20).tab(28)
          .textKey("Strings.Business").align(3).textColor(kCaption),
      D("Label_Business").in(kAccount, kPrefsPage).at(89, 172, 247, 20).tab(29)
          .text("-").textColor(kCaption)
          .open([](W_Main& w) { w.Label_PVXqueue_Open(w.Label_Business); }),
      D("Label_BusinessCurrency").in(kAccount, kPrefsPage).at(105, 207, 39, 20).tab(30)
          .text("-").textColor(kCaption)
          .open([](W_Main& w) { w.Label_PVXqueue_Open(w.Label_BusinessCurrency); }),
      D("Label_BusinessCurrencySymbol").in(kAccount, kPrefsPage).at(90, 207, 10, 20).tab(31)
          .text("-").textColor(kCaption)
          .open([](W_Main& w) { w.Label_PVXqueue_Open(w.Label_BusinessCurrencySymbol); }),
      D("Label1").in(kAccount, kPrefsPage).at(8, 129, 81, 20).tab(32)
          .tooltipKey("Strings.PinCodeHint").textKey("Strings.PinCode").align(3).textColor(kCaption),
      D("TextField_PIN").in(kAccount, kPrefsPage).at(89, 129, 56, 22).tab(33)
          .tooltipKey("Strings.PinCodeHint").password().maxLength(4)
          .backColor(kWhite).textColor(kBlack)
          .apply([](QObject* c, W_Main&) {
            // Four digit places; a fifth character or a non-digit is refused.
            auto* f = static_cast<TextField*>(c);
            f->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]{0,4}")), f));
          })
          .keyDown(&W_Main::TextField_PIN_KeyDown)
          .open([](W_Main& w) { w.TextField_Keyword_Open(w.TextField_PIN); }),
      D("Label_Business2").in(kAccount, kPrefsPage).at(89, 190, 247, 20).tab(34)
          .text("-").textColor(kCaption)
          .open([](W_Main& w) { w.Label_PVXqueue_Open(w.Label_Business2); }),
      D("Label_LoginSection").in("Rectangle_P", kPrefsPage).at(8, 50, 318, 20).tab(1)
          .textKey("Strings.login").textColor(rgb(0x4B85FA)),

      // ---- Upload group, upload button, automatic options
      D("RoundRectangle_Upload").in("Rectangle_P", kPrefsPage).at(7, 477, 1009, 283).locks(kAllEdges)
          .tab(2).backColor(rgb(0x343434)).border(kBlack, 0).corner(16),
      D("PushButton_upload").in(kUpload, kPrefsPage).at(15, 577, 87, 20).tab(0).text("Upload").disabled()
          .on(&QPushButton::clicked, &W_Main::PushButton_upload_Action),
      D("GroupBox_auto").in(kUpload, kPrefsPage).at(15, 537, 388, 33).tab(11)
          .backColor(rgb(0x272727)).border(kBlack, 1).corner(16),
      // The boxes carry no caption; each is named by the label to its right.
      // Both option boxes start unchecked, as their design value leaves them.
      D("CheckBox_AutoTag").in(kAuto, kPrefsPage).at(24, 545, 17, 19).tab(0).value(0),
      D("CheckBox_AutoExif").in(kAuto, kPrefsPage).at(150, 545, 17, 19).tab(1).value(0),
      D("CheckBox_AutoColor").in(kAuto, kPrefsPage).at(253, 545, 17, 19).tab(2).value(0)
          .on(&CheckBox::Action, &W_Main::CheckBox_AutoColor_Action),
      D("Label_AutoTag").in(kAuto, kPrefsPage).at(44, 544, 93, 20).tab(3).text("AutoTag").textColor(kWhite),
      D("Label_AutoExif").in(kAuto, kPrefsPage).at(168, 543, 86, 20).tab(4).text("AutoExif").textColor(kWhite),
      D("Label_DetectColor").in(kAuto, kPrefsPage).at(274, 544, 123, 20).tab(5)
          .textKey("Strings.DetectColors").textColor(kWhite),

      // ---- Panel of a manually described artwork (its artist field comes in step 5)
      D("GroupBox_manual").in(kUpload, kPrefsPage).at(410, 484, 478, 140).tab(13).hidden().disabled()
          .backColor(rgb(0x272727)).border(kBlack, 0).corner(4),
      D("TextField_Uitem").in(kManual, kPrefsPage).at(496, 516, 255, 22).tab(1)
          .hint(Strings::text("Strings.EnterTitleArtwork")).backColor(kWhite).textColor(kBlack)
          .on(&QLineEdit::textChanged, &W_Main::TextField_Uitem_TextChange)
          // Dark like the panel's other entry fields rather than the lone light one.
          .open([](W_Main& w) { w.TextField_Keyword_Open(w.TextField_Uitem); }),
      D("Label_TitleManual").in(kManual, kPrefsPage).at(412, 517, 82, 20).tab(5)
          .textKey("Strings.Title").align(3).textColor(kWhite),
      D("Label_Uartist").in(kManual, kPrefsPage).at(412, 491, 82, 20).tab(6)
          .textKey("Strings.Artist").align(3).textColor(kWhite),
      D("Label_KeywordsManual").in(kManual, kPrefsPage).at(412, 568, 82, 20).tab(7)
          .textKey("Strings.Tags").align(3).textColor(kWhite),
      D("TextArea_TagsManual").in(kManual, kPrefsPage).at(496, 568, 364, 55).tab(4)
          .tooltipKey("Strings.enterKeys").multiline().backColor(kWhite).textColor(kBlack)
          .apply([](QObject* c, W_Main&) {
            auto* a = static_cast<TextArea*>(c);
            a->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            a->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            a->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            a->setTabChangesFocus(true);
          })
          .on(&QPlainTextEdit::textChanged, &W_Main::TextArea_TagsManual_TextChange)
          .open([](W_Main& w) { w.TextField_Keyword_Open(w.TextArea_TagsManual); }),
      D("Label_keywordsLanguage").in(kManual, kPrefsPage).at(412, 591, 82, 20).tab(8)
          .textKey("Strings.Lingo").align(3).textColor(kWhite),
      // The hint lies over the keywords area; clicks go through it to the area.
      D("Label_EnterKeys").in(kManual, kPrefsPage).at(528, 585, 265, 20).tab(9)
          .textKey("Strings.enterKeys").align(3).textColor(rgb(0x494949))
          .apply([](QObject* c, W_Main&) {
            static_cast<QWidget*>(c)->setAttribute(Qt::WA_TransparentForMouseEvents);
          }),
      D("Label_CostValueArtist").in(kManual, kPrefsPage).at(410, 542, 82, 20).tab(10)
          .textKey("Strings.CostsValue").align(3).textColor(kWhite),
      D("TextField_CostValueArtist").in(kManual, kPrefsPage).at(496, 541, 136, 22).tab(2)
          .text("10").align(3).hint(QStringLiteral("> €10 per m2")).backColor(kWhite).textColor(kBlack)
          .on(&TextField::LostFocus, &W_Main::TextField_CostValueArtist_LostFocus)
          .keyDown(&W_Main::TextField_CostValueArtist_KeyDown)
          .open([](W_Main& w) { w.TextField_Keyword_Open(w.TextField_CostValueArtist); }),
      D("PopupMenu_CostUnitArtist").in(kManual, kPrefsPage).at(635, 542, 116, 20).tab(3)
          .on(&PopupMenu::Change, &W_Main::PopupMenu_CostUnitArtist_Change)
          .open([](W_Main& w) { w.PopupMenu_CostUnitArtist_Open(); }),
  };
}

// ---- Handlers ------------------------------------------------------------------

bool W_Main::TextField_PIN_KeyDown(const QString&) {
  // Filled by the preferences: Return saves them and leaves no control focused.
  return false;
}
// clang-format on
