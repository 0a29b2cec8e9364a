#pragma once
#include <QColor>
#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <QStringList>
#include <QVector>
#include <memory>
#include <optional>

#include "catalogue/window/ListShowing.h"
#include "catalogue/window/ListView.h"
#include "mainwindow/ControlList.h"
#include "mainwindow/PrefsFile.h"
#include "mainwindow/layout/Design.h"
#include "platform/Controls.h"
#include "platform/LogFn.h"
#include "platform/PopupMenu.h"
#include "platform/StringTable.h"
#include "platform/URLConnection.h"

class AWSTranslator;
namespace safeopen {
class PinnedFolder;
}
struct PublisherFactors;
class QPainter;
namespace placedorder {
struct Taken;
}
namespace certificate {
struct Content;
}

// The main window and the program's shared working state. One instance,
// created hidden on first use by instance(); its controls are built from the
// design tables of the layout folder.
class W_Main : public QMainWindow {
  Q_OBJECT
 public:
  // The one main window; creates it (hidden, opened) on first use.
  static W_Main& instance();
  // The open main window, or nullptr when none is open.
  static W_Main* existing();
  ~W_Main() override;

  // ---- Controls, named as the design names them --------------------------------
#define TESSIVO_DECLARE_CONTROL(n, Name, Cls, Group) Cls* Name = nullptr;
  TESSIVO_MAIN_CONTROLS(TESSIVO_DECLARE_CONTROL)
#undef TESSIVO_DECLARE_CONTROL

  void _AddControl(const QString& name, QObject* control);
  QObject* _ControlByName(const QString& name) const {
    return m_controls.value(name);
  }
  int ControlCount() const {
    return int(m_controls.size());
  }
  // Controls in building order.
  const QList<QObject*>& Controls() const {
    return m_controlOrder;
  }
  const ControlDesign* DesignOf(const QString& name) const;

  // ---- Build hooks -------------------------------------------------------------
  void Layout();
  void CreateControls();
  void _CreateControls0();
  void _CreateControls1();
  void _CreateControls2();
  void _CreateControls3();
  void _CreateControls4();
  void _CreateControls5();
  void _CreateControls6();
  void _CreateControls7();
  void AddMenuHandlers();
  // Runs a building step's table through the one builder.
  void buildStep(const DesignTable& table);
  // Places every control for the current window size, honouring its locks.
  void applyLocks();

  // ---- Window events -----------------------------------------------------------
  void Event_Open();
  void Event_Close();
  bool Event_KeyDown(const QString& key, int keyCode);
  void Event_Resizing();
  void Event_Resized();
  bool _FileAbout_Action();

  // ---- Page changes ------------------------------------------------------------
  void TabPanel1_Change();
  void TabPanel1_Open();
  void Timer_FixPVX_Action();
  void Timer_Pricing_Action();
  // A pricing armed and not yet due runs now (an order asks for the price of
  // the size shown before it goes on); false, and nothing, when none is armed.
  bool runArmedPricing();

  // Where code below the window writes its log lines: the debug log.
  static LogFn logFn();

  // ---- Methods of the subsystems -----------------------------------------------
  void PVXartistInit();
  void PVXcategoryInit();
  // The certificate of the window as it is now (an order takes it before
  // its wait: certificateTaken, then makeCertificate).
  void PVXcertificate();
  certificate::Content certificateTaken(bool proof);
  void makeCertificate(const placedorder::Taken& taken);
  void PVXcheckHeight();
  void PVXcheckSize();
  // The print checks enable or disable the order button through this: while
  // an order is under way the button stays off and takes their last word after.
  void setOrderButtonEnabled(bool enabled);
  void PVXcheckWidth();
  void PVXinit();
  void PVXlogin();
  void PVXmediaInit();
  void PVXsearch();
  // Sends the job; `taken` holds what the job and its certificate were made
  // of, read from the window before the wait.
  bool PVXsubmit(placedorder::Taken& taken);
  QImage CreateRoom();
  // The room picture at the photo's own size, for export, order and certificate.
  QImage CreateRoomFullSize();
  void deleteRoom();
  void importRoom();
  void setScale();
  void scanRooms();
  void SaveRoomAs();
  bool IsConnected();
  void PrepWallArt();
  void SavePrefs();
  void LoadPrefs();
  // Before the window exists: when there is a preferences file, the
  // credential store starts reading the password and the PIN that LoadPrefs
  // will take. False when there is nothing to read.
  static bool readSecretsAhead();
  void PVXrequestUpload();
  QString cleanup(const QString& text);
  void AddFav();
  void updateShowButton();
  void PVXshowFavorites();
  // Asks the service for one artwork's record. key: "12_345", "12_345=..."
  // or a card caption "12_345  (Sunset)" (only the text before the first
  // blank counts). Found: Legend holds the record (the same lines as a search
  // card's record), Results gets it appended, and the selected-artwork fields
  // are those a click on that card gives (catalogue/SelectedArtwork.h:
  // pvx_ID the key, pvx_Title, pvxpixW/H, WallArtWidth/Height in cm, 0 when
  // the resolution is 0 or less, ...) except pvx_ImageAvailable. It failed
  // when Results did not grow: then Results, Legend and those fields are as
  // they were. It never throws (a quit request passes). Events run while it
  // waits for the answer.
  void getItemDetails(const QString& key);
  void PVXdelete(const QString& key);
  void PVXupdatePrice();
  QString ColorDetection(const QImage& picture);
  void PVXupdateFactors();
  void PVXpublisherMedia();
  void PVXupdateMedia();
  void PVXremoveMedia();
  void PVXaddMedia();
  void PVXgetPublisherDefaults();
  void updateExchangeRates();
  void checkVersion();
  void SetFilters();
  void CheckCanvasEdge();
  void setInterface();
  void checkCostUnit();
  // Shows a local image file as the preview and logs its size and resolution.
  void showFile(const QString& path);
  void PrevPage();
  void nextPage();

  // ---- Handlers bound by building step 1: window-level fields, tab panel, Selection page
  void Text_dpi_LostFocus();
  bool Text_dpi_KeyDown(const QString& key);
  void Text_dpi_TextChange();
  void Text_Height_LostFocus();
  void Text_Width_LostFocus();
  void PushButton_Search_Action();
  bool TextField_Keyword_KeyDown(const QString& key);
  void TextField_Keyword_TextChange();
  void PopupMenu_Category_Open();
  void PopupMenu_ArtistSearch_Open();
  void PopupMenu_Orientation_Open();
  void Canvas_LargePreview_Paint(QPainter& g);
  void piDogSimpleList_SelectionChanged(piDogSimpleListView::ListItem* item);
  void TextField_PVXitemsPerPage_LostFocus();
  void TextField_PVXitemsPerPage_Open();
  void TextField_PVXitemsPerPage_TextChange();
  void UpDownArrows1_Down();
  void UpDownArrows1_Up();
  void PushButton_confirmPVXselection_Action();
  void PopupMenu_Fav_Change();
  void PopupMenu_Fav_Open();
  void TrashButton_Paint(QPainter& g);
  bool TrashButton_MouseDown(int x, int y);
  void TrashButton_Open();
  void PushButton_ShowFavs_Action();
  // (end of step 1)

  // ---- Handlers bound by building step 2: end of Selection, Wall Art room and size controls
  void PushButton_DelFav_Action();
  void PushButton_AddFav_Action();
  void PushButton_Edit_Action();
  void CanvasRoom_Paint(QPainter& g);
  bool CanvasRoom_MouseDown(int x, int y);
  void CanvasRoom_MouseEnter();
  void CanvasRoom_MouseMove(int x, int y);
  void CanvasRoom_DropObject(const QMimeData* data, Qt::DropAction action);
  void CanvasRoom_MouseDrag(int x, int y);
  void CanvasRoom_Open();
  void PushButton_deleteRoom_Action();
  void PushButton_ImportRoom_Action();
  void TextField_SizeRef_LostFocus();
  bool TextField_SizeRef_KeyDown(const QString& key);
  void TextField_SizeRef_TextChange();
  void PushButton_ScaleRoom_Action();
  void Popup_Rooms_Change();
  void Slider_FrameSize_ValueChanged();
  void TextField_RLheight_LostFocus();
  bool TextField_RLheight_KeyDown(const QString& key);
  void TextField_RLwidth_LostFocus();
  bool TextField_RLwidth_KeyDown(const QString& key);
  void Canvas_Q_Paint(QPainter& g);
  // (end of step 2)

  // ---- Handlers bound by building step 3: Wall Art print controls, publisher pop-up, login group
  void PushButton_SaveRoom_Action();
  void Canvas_bordercolor_Paint(QPainter& g);
  bool Canvas_bordercolor_MouseDown(int x, int y);
  void PopupMenu_PVXmedia_Change();
  void PushButton_PVXorder_Action();
  void PopupMenu_PVXedge_Change();
  void TextField_PVXedge_TextChange();
  void PopupMenu_Publishers_Change();
  void PushButton_PVXlogin_Action();
  // (end of step 3)

  // ---- Handlers bound by building step 4: business details, PIN, upload group
  bool TextField_PIN_KeyDown(const QString& key);
  void PushButton_upload_Action();
  void CheckBox_AutoColor_Action();
  void TextField_Uitem_TextChange();
  void TextArea_TagsManual_TextChange();
  void TextField_CostValueArtist_LostFocus();
  bool TextField_CostValueArtist_KeyDown(const QString& key);
  void PopupMenu_CostUnitArtist_Open();
  void PopupMenu_CostUnitArtist_Change();
  // (end of step 4)

  // ---- Handlers bound by building step 5: upload form, publisher pricing
  void TextField_Uartist_TextChange();
  void PopupMenu_Ucategory_Change();
  void PopupMenu_Ucategory_Open();
  bool Listbox_tags_CellBackgroundPaint(QPainter& g, int row, int column, int width, int height);
  bool Listbox_tags_CellTextPaint(QPainter& g, int row, int column, int width, int height);
  void Listbox_tags_Open();
  bool Listbox_tags_CellClick(int row, int column, int x, int y);
  void PushButton_Import_Action();
  void PushButton_processTags_Action();
  void PopupMenu_Upload_Open();
  void PopupMenu_Upload_Change();
  void PushButton_updateAll_Action();
  void PopupMenu_CostUnit_Open();
  void PopupMenu_CostUnit_Change();
  void PopupMenu_MediaPricing_Change();
  // (end of step 5)

  // ---- Handlers bound by building step 6: media pricing, rates, system group
  void PopupMenu_MediaCostUnit_Open();
  void PushButton_updateMedia_Action();
  void PushButton_AddNewMedia_Action();
  void PushButton_RemoveMedia_Action();
  void PushButton_showPVXfolder_Action();
  // (end of step 6)

  // ---- Handlers bound by building step 7: system group, off-page controls
  void PushButton_IPTC_Action();
  void PopupMenu_Units_Open();
  void PopupMenu_Units_Change();
  void CheckBox_PubFilter_Action();
  void CheckBox_ArtistFilter_Action();
  void Canvas_CertLogo_Paint(QPainter& g);
  void PushButton_CertLogo_Action();
  void WebConnection_ContentReceived(const QString& url, int httpStatus, const QByteArray& content);
  void WebConnection_Error(const QString& message);
  // (end of step 7)

  // ---- Shell: dialogs, menus, styling
  // The menu bar's entry of this name (FileMenu, FileQuit, EditCut, ...).
  QAction* MenuItem(const QString& name) const;
  // The three shared styles, run as the Open handler of many controls: the
  // dark field style, and label font sizes 9 and 10.
  void TextField_Keyword_Open(QWidget* field);
  void Label_pricedebug_Open(QWidget* label);
  void Label_PVXqueue_Open(QWidget* label);
  // (end of shell)

  // ---- Service client
  // Asks the web script whether the account of the login fields has full
  // rights (true) or reads only (false).
  bool PVXcheckRights();
  // Test hook: told the name of each step of the start-up initialisation and
  // of the login button's sequence just before it runs ("probe", "login",
  // "setInterface", "artists", "rates", "checkVersion", "categories",
  // "media", "publisherDefaults").
  static std::function<void(const QString& step)> serviceStepObserver;
  // -- lists and rates
  void PVXgetBusinessdefault();
  // The pricing values of the last publisher defaults load that held them
  // all, and the key of the account they belong to: the exchange-rate step
  // sends the factors back only for that account, and only these values.
  std::shared_ptr<const PublisherFactors> publisherDefaultsLoaded;
  QString publisherDefaultsKey;
  // (end of service client)

  // ---- Preferences file, roles, PIN, page changes
  // A Prefs file from before the credential store still held the password
  // or the PIN; once start-up is over they move to the store and the file is
  // written again without them. Does nothing while booting or when the file
  // held neither.
  void migrateLegacySecrets();
  bool legacySecretsInFile = false;
  // What is known of the two secrets in the credential store this run.
  PrefsFile::Secret m_passwordSecret;
  PrefsFile::Secret m_pinSecret;
  // (end of preferences)

  // ---- Upload form
  // What the form's rules last said of Upload; a held form comes back by it.
  bool uploadByRules = false;
  // Test hook: when set, runs in place of PVXrequestUpload when the form starts an upload.
  static std::function<void()> uploadRequestObserver;
  // The last file showFile looked at, its length in bytes, and the preview's longer side.
  QString OriginalFile;
  qint64 OriginalSize = 0;
  qint64 pvsize = 500;
  // (end of upload form)

  // ---- Properties --------------------------------------------------------------
  qint64 PVXfirstPage = 1;
  qint64 PVXitemsPerPage = 25;
  StringTable PVXmedias{25, 6};
  qint64 PVXtotalPages = 0;
  QImage CertLogoImage;
  QString CertLogoPath;
  QString pvx_Artist;
  QString pvx_Edition;
  QString pvx_EditionLimit;
  QString pvx_PrintedBy;
  QString pvx_Title;
  QImage WallArtPic;
  qint64 actualpreviewHeight = 0;
  qint64 actualPreviewWidth = 0;
  qint64 RoomMode = 0;
  qint64 Scale1X = 0;
  qint64 Scale1Y = 0;
  qint64 Scale2X = 0;
  qint64 Scale2Y = 0;
  double pixelDistance = 2.5;
  qint64 RoomXoff = 0;
  qint64 RoomYoff = 0;
  qint64 ArtPixelHeight = 0;
  qint64 ArtPixelWidth = 0;
  qint64 RoomActualWidth = 814;
  QImage RoomPic;
  bool skip = false;
  QImage PreviewImage;
  QColor EdgeColorValue{Qt::black};
  qint64 timeout = 5;
  double WallArtWidth = 0.0;
  QString MaxPrintSize;
  qint64 HRpixelHeight = 0;
  double HRpixelRes = 0.0;
  qint64 HRpixelWidth = 0;
  QImage BackDropImage;
  QString APIkey;
  QStringList Results;
  QString pvx_ID;
  qint64 lastRoom = 0;
  qint64 previousTab = 0;
  qint64 pvxpixW = 0;
  QString latestJob;
  QString uploadFile;                                    // empty: none
  QVector<QString> uploadFiles = QVector<QString>(101);  // empty entries: none
  qint64 uploadCount = 0;
  QString InputReturned;
  StringTable Favorites{100, 2};
  qint64 ArrayIndex = 0;
  QString pvx_Category;
  double pvx_CostValue = 0.0;
  qint64 pvx_CostUnit = 5;
  qint64 pvx_index = 0;
  QString pvx_Reference;
  qint64 pvx_PrintLimit = 0;
  qint64 pvx_LimitedEdition = 0;
  QString pvx_tags;
  QString pvx_Tags_NL;
  QString pvx_Tags_EN;
  bool pvx_ImageAvailable = true;
  QString upload_Tags;
  std::unique_ptr<AWSTranslator> Translator;  // made when the window opens
  QString AWSAccessKeyId;
  QString AWSRegion = QStringLiteral("us-east-1");
  QString AWSSecretAccessKey;
  QString pvx_Tags_DE;
  QString pvx_Tags_FR;
  QString pvx_Tags_IT;
  QString pvx_Tags_ES;
  bool isPublisher = false;
  QString Legend;
  QStringList LegendMemory;
  bool FavMode = false;
  QVector<QImage> upThumbs;
  QString picFolder;
  // picFolder held open since the import: the batch upload opens the rows'
  // files in it, never through a name that may lead elsewhere by then.
  std::shared_ptr<safeopen::PinnedFolder> picFolderPinned;
  bool inBatchMode = false;
  bool batchStopRequested = false;  // Process List pressed while its batch runs
  bool noteMode = false;
  QString orderReftext = QStringLiteral("-");
  bool Metric = true;
  StringTable PVXpublisherMedias{25, 7};
  QString whyNot;
  bool isCanvas = false;
  double RemainderX = 0.0;
  double RemainderY = 0.0;
  QString FilterPublisher;
  QString FilterArtist;
  qint64 pvxpixH = 0;
  qint64 RoomIndex = 24;
  double WallArtHeight = 0.0;
  bool isCS = false;
  bool isArt = false;
  bool isPSP = false;
  bool isPub = false;
  QString subCompanyName;
  qint64 scrollBefore = 0;
  qint64 pageBefore = 0;
  qint64 pageMemory = 0;
  // Catalogue: the number of the latest search or favourites showing. One
  // whose number is no longer the latest stops at its next wait without
  // touching the list or the selection (see catalogue/SelectedArtwork.h for the selected-artwork fields).
  qint64 searchRun = 0;
  // The number of the latest card chosen: a single-artwork fetch asked for
  // an earlier one writes nothing.
  qint64 selectionRun = 0;
  // The showing asked for while another ran: it starts once that one has
  // unwound (catalogue/window/ListShowing.h).
  listshowing::Kind keptShowing = listshowing::Kind::None;

  // ---- Order submission (orders/window) ----
  // Keeps a JPEG snapshot of the Wall Art room in the certificates folder and
  // makes it the preview picture.
  void PVXstartSubmit();
  QString PVXfilepath;  // the snapshot PVXstartSubmit saved last

  // Test hook: called before each control is built with its number in the
  // building order; a throw there stops the building like any failure.
  static std::function<void(int number, const QString& name)> beforeBuildingControl;

 protected:
  explicit W_Main(QWidget* parent = nullptr);
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  // The design size, or the screen's available area where that is smaller.
  void fitToScreen(const QSize& frame);
  // Fits again once the window manager's frame is known or has changed.
  void refitToFrame();
  // What the window manager adds around the window: title bar, borders.
  QSize frameAround() const;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void runOpenPass();
  void retire();
  QObject* createControl(const QString& name, QWidget* parent);
  QWidget* parentWidgetFor(const ControlDesign& d) const;
  QRect windowRectOf(const ControlDesign& d, const QSize& windowSize) const;
  QPoint originOf(const QString& parent, int page, const QSize& windowSize) const;

  QHash<QString, QObject*> m_controls;
  QList<QObject*> m_controlOrder;
  QHash<QString, int> m_designIndex;
  std::vector<ControlDesign> m_designs;
  QWidget* m_central = nullptr;
  // The frame the window was last fitted with; none until it is shown.
  std::optional<QSize> m_fittedFrame;
  bool m_followsScreen = false;
  static W_Main* s_instance;
};
