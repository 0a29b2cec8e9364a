// The room methods of the main window on a Rooms folder of small photos.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "platform/Folders.h"
#include "platform/ImageFiles.h"
#include "rooms/RoomExport.h"
#include "rooms/RoomFiles.h"
#include "rooms/window/RoomState.h"
#include "support/TestEnv.h"

namespace {
// Kept with forward slashes for QDir and for building further paths; room() turns the same folder
// into the form the window's rows hold.
QString rooms() {
  return Folders::PVXapp() + QStringLiteral("/Rooms");
}
// Row tags hold full paths with native separators, so expected values are built the same way; a
// forward-slash path would compare unequal on Windows even for the same file.
QString room(const QString& name) {
  return QDir::toNativeSeparators(rooms() + QLatin1Char('/') + name);
}

// Photos of the design canvas's proportions, so that a view pixel and a
// design pixel are the same at 984 wide.
void writePhoto(const QString& path, QColor colour, QSize size = QSize(984, 577)) {
  QImage photo(size, QImage::Format_RGB32);
  photo.fill(colour);
  // QVERIFY returns only from this helper: a failed write marks the test as failed, but the
  // calling test still runs on.
  QVERIFY(ImageFiles::writeJpeg(photo, path, 90).ok());
}

// The text must follow the " : " after date and time directly, but the line may go on behind it.
// So "RoomActualWidth is: 120" also counts a line ending in 1200.
int count(const QString& text) {
  return int(testenv::logLines().filter(QStringLiteral(" : ") + text).size());
}

QStringList rowTexts(W_Main& w) {
  QStringList out;
  for (int i = 0; i < w.Popup_Rooms->RowCount(); ++i) out << w.Popup_Rooms->RowText(i);
  return out;
}

// Exact, case-sensitive match on the shown text, which has no width tag; the first match wins and
// -1 means no such row.
int rowOf(W_Main& w, const QString& text) {
  for (int i = 0; i < w.Popup_Rooms->RowCount(); ++i)
    if (w.Popup_Rooms->RowText(i) == text) return i;
  return -1;
}
}  // namespace

// Drives the one shared W_Main through its room methods and checks its fields, the files in the
// Rooms folder, the recorded dialog messages and the debug log. Because the window outlives each
// test, init() puts the folder and the room fields back first, and a test that changes anything
// init() leaves alone has to restore it itself. Typical tests call artwork(), scanRooms() and
// select() in that order, then measure(), compose, export or drag.
class RoomWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::DialogScope> dialogs;
  // Holds import sources and export targets away from the Rooms folder. It lasts as long as the
  // test object and init() doesn't empty it, so file names used by one test are still there for
  // the next.
  QTemporaryDir outside;
  W_Main& w() { return W_Main::instance(); }

  void freshRooms() {
    // Tests rename, import and delete rooms, so the whole folder is rebuilt rather than patched.
    QDir(rooms()).removeRecursively();
    QVERIFY(QDir().mkpath(rooms()));
    // The three names cover the three forms: "*%400" is a measured width of 400 cm, no tag falls
    // back to 250, and "%%250" marks an imported photo. The lower-case k also shows whether
    // sorting ignores case.
    writePhoto(rooms() + "/Loft*%400.jpg", QColor(200, 200, 200));
    writePhoto(rooms() + "/Attic.jpg", QColor(180, 170, 160));
    writePhoto(rooms() + "/kitchen%%250.jpg", QColor(150, 160, 170));
  }

  // Selecting the row runs the window's change handling, which loads the photo and takes the width
  // from its name. If the row is missing, only this helper returns and the test goes on with the
  // former selection.
  void select(const QString& text) {
    const int row = rowOf(w(), text);
    QVERIFY2(row >= 0, qPrintable(text));
    w().Popup_Rooms->SetSelectedRowIndex(row);
  }

  // An artwork of 1200 x 800 at 60 x 40 cm.
  void artwork() {
    // 1200 x 800 and 60 x 40 are both 3:2, so the artwork isn't distorted when it is scaled to the
    // typed size.
    QImage art(1200, 800, QImage::Format_RGB32);
    art.fill(Qt::darkBlue);
    w().PreviewImage = art;
    w().TextField_RLwidth->setText("60");
    w().TextField_RLheight->setText("40");
    w().Metric = true;
    w().isCanvas = false;
  }

  // Measures 123 view pixels at the design size (Adjust, two clicks).
  void measure() {
    // Normally painting sets this; set by hand, one view pixel equals one pixel of a 984 wide
    // photo. The clicks at 100 and 223 then span 123 of 984 pixels, an eighth of the width, so a
    // known size of 50 makes the room 8 x 50 = 400 wide.
    w().actualPreviewWidth = 984;
    w().setScale();
    QCOMPARE(w().RoomMode, qint64(1));
    // RoomMode steps 1, 2, 0: waiting for the first click, waiting for the second, done. The
    // second click returns false, unlike a press in mode 0 that may begin a drag.
    w().CanvasRoom_MouseDown(100, 200);
    QCOMPARE(w().RoomMode, qint64(2));
    QVERIFY(!w().CanvasRoom_MouseDown(223, 200));
    QCOMPARE(w().RoomMode, qint64(0));
  }

 private slots:
  void initTestCase() {
    // Replaces the real dialogs for all tests: answers are queued in advance and messages
    // recorded, so nothing waits for a user.
    dialogs = std::make_unique<testenv::DialogScope>();
    QVERIFY(w().Popup_Rooms && w().CanvasRoom && w().TextField_SizeRef);
    w().CanvasRoom->resize(984, 577);
  }

  void init() {
    freshRooms();
    (*dialogs)->messages.clear();
    (*dialogs)->fileAnswers.clear();
    (*dialogs)->confirmAnswers.clear();
    // Rows go before the pictures and offsets, so whatever their removal sets off in the window is
    // overwritten by the resets that follow.
    w().Popup_Rooms->RemoveAllRows();
    w().RoomPic = QImage();
    w().WallArtPic = QImage();
    w().PreviewImage = QImage();
    // Zero offsets mean the artwork hasn't been placed yet; the next composition then chooses the
    // place.
    w().RoomXoff = w().RoomYoff = 0;
    w().RoomMode = 0;
    w().Scale1X = w().Scale1Y = w().Scale2X = w().Scale2Y = 0;
    w().lastRoom = 0;
    // 24 lies past the three rows, so scanRooms() falls back to row 0 unless a test sets a valid
    // index.
    w().RoomIndex = 24;
    w().CanvasRoom->resize(984, 577);
    w().TextField_RLwidth->clear();
    // A text change in this field is handled as a typed known size, which can show a message,
    // change RoomMode or compose, so clearing it must stay silent.
    w().TextField_SizeRef->blockSignals(true);
    w().TextField_SizeRef->clear();
    w().TextField_SizeRef->blockSignals(false);
    // Comes last, so that counts in a test start at zero and don't include lines written by the
    // resets.
    testenv::clearLog();
  }

  void listing() {
    w().scanRooms();
    // Sorted without regard to case: by character code, "kitchen" would come after "Loft". The
    // tags are cut from the shown names, while the row tag below keeps the full file name.
    QCOMPARE(rowTexts(w()), QStringList({"Attic", "kitchen", "Loft"}));
    QCOMPARE(w().Popup_Rooms->RowTag(2).toString(), room("Loft*%400.jpg"));
    QVERIFY(w().PushButton_deleteRoom->isEnabled());
    QVERIFY(w().Timer_FixPVX->isActive());
    // A missing folder is treated like an empty one: the old rows go and the delete button is
    // disabled.
    QDir(rooms()).removeRecursively();
    w().scanRooms();
    QCOMPARE(w().Popup_Rooms->RowCount(), 0);
    QVERIFY(!w().PushButton_deleteRoom->isEnabled());
  }

  // The remembered room is chosen only when in range, else row 0.
  void restore_data() {
    QTest::addColumn<qint64>("lastRoom");
    QTest::addColumn<qint64>("roomIndex");
    QTest::addColumn<QString>("shown");
    QTest::newRow("-1 from the preferences") << qint64(-1) << qint64(-1) << "Attic";
    QTest::newRow("past the end") << qint64(7) << qint64(7) << "Attic";
    QTest::newRow("defaults") << qint64(0) << qint64(24) << "Attic";
    // With three rows the valid indexes are 0 to 2, so this is the last one that is still
    // restored.
    QTest::newRow("row 2") << qint64(2) << qint64(2) << "Loft";
  }
  void restore() {
    QFETCH(qint64, lastRoom);
    QFETCH(qint64, roomIndex);
    QFETCH(QString, shown);
    // Both values have to be set before the scan, as scanRooms() makes the selection from them.
    w().lastRoom = lastRoom;
    w().RoomIndex = roomIndex;
    w().scanRooms();
    QCOMPARE(w().Popup_Rooms->SelectedRowText(), shown);
    QVERIFY(!w().RoomPic.isNull());  // the change handling loaded it
    QCOMPARE(count("ScanRooms ERROR"), 0);
  }

  // A chosen row is found without the composition calling itself.
  void createRoomChoosesWithoutRecursion() {
    artwork();
    w().scanRooms();
    // With no remembered index and, signals blocked, no selected row, CreateRoom() itself has to
    // find a room. The photo is cleared as well, so it can't compose from one loaded earlier.
    w().RoomIndex = -1;
    w().Popup_Rooms->blockSignals(true);
    w().Popup_Rooms->SetSelectedRowIndex(-1);
    w().Popup_Rooms->blockSignals(false);
    QCOMPARE(w().Popup_Rooms->SelectedRowIndex(), -1);
    w().RoomPic = QImage();
    testenv::clearLog();
    const QImage picture = w().CreateRoom();
    QVERIFY(!picture.isNull());
    QCOMPARE(w().Popup_Rooms->SelectedRowIndex(), 0);
    // Choosing the row inside CreateRoom() triggers the change handling; if that composed again, a
    // second start line would appear here.
    QCOMPARE(count("CreateRoom Starts"), 1);
  }

  void widthFromTheName_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("then");
    QTest::addColumn<qint64>("width");
    // The first room always has a different width from the second, so the expected value can't be
    // left over from the earlier selection.
    QTest::newRow("calibrated") << "Attic"
                                << "Loft" << qint64(400);
    QTest::newRow("imported takes 250") << "Loft"
                                        << "kitchen" << qint64(250);
    QTest::newRow("untagged takes 250") << "Loft"
                                        << "Attic" << qint64(250);
  }
  void widthFromTheName() {
    QFETCH(QString, first);
    QFETCH(QString, then);
    QFETCH(qint64, width);
    w().scanRooms();
    select(first);
    select(then);
    QCOMPARE(w().RoomActualWidth, width);
    artwork();
    w().CreateRoom();
    // Checked again because composing must not alter the width taken from the name.
    QCOMPARE(w().RoomActualWidth, width);
  }

  // No preview yet, no print size: the composition never divides by zero.
  void nothingUndefined() {
    artwork();
    w().scanRooms();
    select("Loft");
    // This is the state before any paint has happened. The preview width is a divisor for the
    // scale factor, so composing must cope with zero.
    w().actualPreviewWidth = 0;
    const QImage first = w().CreateRoom();
    QCOMPARE(first.size(), QSize(984, 577));
    QVERIFY(w().ArtPixelWidth > 0);
    w().WallArtPic = first;
    const qint64 before = w().ArtPixelWidth;
    // None of these is a usable width, and with Text_Width empty there is nothing to fall back on.
    for (const char* text : {"0", "-4", "abc"}) {
      w().TextField_RLwidth->setText(text);
      w().Text_Width->setText("");
      const QImage again = w().CreateRoom();
      // Copies of a QImage share their cacheKey until one is changed, so equal keys show that the
      // existing picture was handed back and not composed anew.
      QCOMPARE(again.cacheKey(), first.cacheKey());
      QCOMPARE(w().ArtPixelWidth, before);
    }
    // An empty width field is filled from the artwork's size in millimetres.
    w().TextField_RLwidth->clear();
    // Millimetres become centimetres: 455 gives 45.5 and 303 gives 30.3.
    w().Text_Width->setText("455");
    w().Text_Height->setText("303");
    QVERIFY(!w().CreateRoom().isNull());
    QCOMPARE(w().TextField_RLwidth->text(), QStringLiteral("45.5"));
    QCOMPARE(w().TextField_RLheight->text(), QStringLiteral("30.3"));
    // Without them, the artwork's natural size in centimetres.
    w().Text_Width->clear();
    w().Text_Height->clear();
    w().TextField_RLwidth->clear();
    // The natural size is in centimetres and the field in inches once Metric is off: 70 / 2.54 =
    // 27.559 and 50 / 2.54 = 19.685.
    w().WallArtWidth = 70;
    w().WallArtHeight = 50;
    w().Metric = false;
    w().CreateRoom();
    QCOMPARE(w().TextField_RLwidth->text(), QStringLiteral("27.559"));
    QCOMPARE(w().TextField_RLheight->text(), QStringLiteral("19.685"));
    // init() doesn't reset these, so they would otherwise carry over into later tests.
    w().Metric = true;
    w().WallArtWidth = w().WallArtHeight = 0;
  }

  // True scale whatever the window's shape; a resize doesn't move the artwork.
  void sameScaleAtTwoWindowShapes() {
    artwork();
    w().scanRooms();
    select("Loft");
    w().CanvasRoom->resize(984, 577);
    const QImage small = w().CreateRoom();
    // ArtPixelWidth counts pixels of the room photo, not of the view, which is why it is divided
    // by the photo's width and doesn't depend on the window.
    const double ratio = double(w().ArtPixelWidth) / w().RoomPic.width();
    const qint64 x = w().RoomXoff, y = w().RoomYoff;
    w().CanvasRoom->resize(1800, 600);
    const QImage large = w().CreateRoom();
    QVERIFY(large.width() != small.width());
    QCOMPARE(double(w().ArtPixelWidth) / w().RoomPic.width(), ratio);
    QCOMPARE(w().RoomXoff, x);
    QCOMPARE(w().RoomYoff, y);
    // 60 cm on a 400 cm wide room.
    QVERIFY(std::abs(ratio - 60.0 / 400) < 0.002);
    const QImage full = w().CreateRoomFullSize();
    QCOMPARE(full.size(), w().RoomPic.size());
  }

  void calibrationSaves() {
    artwork();
    w().scanRooms();
    select("Attic");
    measure();
    w().TextField_SizeRef->setText("50");
    QCOMPARE(w().RoomActualWidth, qint64(400));
    // Return (character 13) saves by renaming the file to carry the new width; the row's tag
    // follows the new path and the field is emptied.
    QVERIFY(!w().TextField_SizeRef_KeyDown(QString(QChar(13))));
    QVERIFY(QFile::exists(room("Attic*%400.jpg")));
    QVERIFY(!QFile::exists(room("Attic.jpg")));
    QCOMPARE(w().Popup_Rooms->SelectedRowTag().toString(), room("Attic*%400.jpg"));
    QCOMPARE(w().TextField_SizeRef->text(), QString());
    // Leaving the field afterwards saves nothing more.
    w().TextField_SizeRef_LostFocus();
    QVERIFY(QFile::exists(room("Attic*%400.jpg")));
    QVERIFY((*dialogs)->messages.isEmpty());
  }

  // Only a size typed after an accepted second click on this room is saved.
  void calibrationSavesOnlyWhatWasMeasured() {
    artwork();
    w().scanRooms();
    select("Attic");
    measure();
    w().TextField_SizeRef_LostFocus();  // tabbing through
    QVERIFY(QFile::exists(room("Attic.jpg")));
    // The size is typed for Attic, but choosing another room drops the measurement, so leaving the
    // field renames neither file.
    w().TextField_SizeRef->setText("50");
    select("kitchen");  // another room before saving
    w().TextField_SizeRef_LostFocus();
    QVERIFY(QFile::exists(room("kitchen%%250.jpg")));
    QVERIFY(QFile::exists(room("Attic.jpg")));
    QCOMPARE(QDir(rooms()).entryList(QDir::Files).size(), 3);
  }

  // Adjust and walk away: the room keeps the width it had.
  void abandonedCalibrationKeepsTheName() {
    artwork();
    w().scanRooms();
    select("Loft");
    // Starting a measurement leaves the old tag in place; only a completed one replaces it.
    w().setScale();
    select("Attic");
    QVERIFY(QFile::exists(room("Loft*%400.jpg")));
    select("Loft");
    QCOMPARE(w().RoomActualWidth, qint64(400));
  }

  void wideRoomsRoundTrip() {
    artwork();
    w().scanRooms();
    select("Attic");
    measure();
    w().TextField_SizeRef->setText("150");  // 984 / 123 x 150 = 1200
    w().TextField_SizeRef_LostFocus();
    QVERIFY(QFile::exists(room("Attic*%1200.jpg")));
    // A new scan makes the width come from the file name and not from the field's earlier value,
    // which proves that four digits survive.
    w().scanRooms();
    select("Attic");
    QCOMPARE(w().RoomActualWidth, qint64(1200));
    measure();
    // 984 / 123 x 40 = 320. The new tag replaces the old one instead of being added to it.
    w().TextField_SizeRef->setText("40");
    w().TextField_SizeRef_LostFocus();
    QVERIFY(QFile::exists(room("Attic*%320.jpg")));
  }

  // A refused rename is told and never replaces another room.
  void renameNeverOverwrites() {
    artwork();
    w().scanRooms();
    select("Attic");
    // This is exactly the name that a width of 400 gives Attic. It is created after the scan, so
    // the clash exists on disk but not in the list.
    QFile other(rooms() + "/Attic*%400.jpg");
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("another room");
    other.close();
    measure();
    w().TextField_SizeRef->setText("50");
    w().TextField_SizeRef_LostFocus();
    QVERIFY(QFile::exists(room("Attic.jpg")));
    QFile check(rooms() + "/Attic*%400.jpg");
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("another room"));
    QCOMPARE((*dialogs)->messages, QStringList({"Error Saving File"}));
    QCOMPARE(w().Popup_Rooms->SelectedRowTag().toString(), room("Attic.jpg"));
  }

  void knownSizeBeforeClicks() {
    w().scanRooms();
    // Typing without a measurement shows the message and switches to mode 1, so that the next
    // click on the photo counts as the first point.
    w().TextField_SizeRef->setText("50");
    QCOMPARE((*dialogs)->messages, QStringList({"Define a known size by clicking the room Picture"}));
    QCOMPARE(w().RoomMode, qint64(1));
    w().RoomMode = 0;
  }

  void import() {
    const QString source = outside.path() + "/Kitchen.png";
    QImage photo(400, 300, QImage::Format_ARGB32);
    photo.fill(QColor(10, 200, 10, 128));
    QVERIFY(ImageFiles::writePng(photo, source).ok());
    w().scanRooms();
    // The bytes are kept to show afterwards that three imports of a like-named photo left this
    // room untouched.
    QFile before(rooms() + "/kitchen%%250.jpg");
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();

    (*dialogs)->fileAnswers = {source};
    w().importRoom();
    // "kitchen%%250.jpg" exists (letter case aside on some disks): a new name.
    QVERIFY(QFile::exists(room("Kitchen%%250.jpg")) || QFile::exists(room("Kitchen 2%%250.jpg")));
    (*dialogs)->fileAnswers = {source};
    w().importRoom();
    (*dialogs)->fileAnswers = {source};
    w().importRoom();
    QFile after(rooms() + "/kitchen%%250.jpg");
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), old);
    // The three starting rooms plus one new file for each of the three imports.
    QCOMPARE(QDir(rooms()).entryList(QDir::Files).size(), 6);
    QVERIFY(QFile::exists(room("Kitchen 2%%250.jpg")));
    QVERIFY(QFile::exists(room("Kitchen 3%%250.jpg")));
    QCOMPARE(w().Popup_Rooms->SelectedRowText(), QStringLiteral("Kitchen 3"));
    QCOMPARE(ImageFiles::read(room("Kitchen 3%%250.jpg")).image.size(), QSize(400, 300));
    QVERIFY((*dialogs)->messages.isEmpty());
    QCOMPARE(count("PNG room picture import"), 3);
  }

  void importNamesAndFailures() {
    // The marks "%%" and "*%" would be read as width tags, so import strips them from the name:
    // "a%%b*%7" becomes "ab7" before its own "%%250" is added.
    const QString marked = outside.path() + "/a%%b*%7.png";
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(Qt::gray);
    QVERIFY(ImageFiles::writePng(photo, marked).ok());
    w().scanRooms();
    (*dialogs)->fileAnswers = {marked};
    w().importRoom();
    QVERIFY(QFile::exists(room("ab7%%250.jpg")));
    QCOMPARE(w().Popup_Rooms->SelectedRowText(), QStringLiteral("ab7"));

    const QString text = outside.path() + "/notes.jpg";
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The ending is that of a JPG but the content isn't, so the refusal has to come from reading
    // the file.
    f.write("not a picture");
    f.close();
    (*dialogs)->fileAnswers = {text};
    w().importRoom();
    QCOMPARE((*dialogs)->messages, QStringList({"Please import a JPG, TIF or PNG file only"}));

    // No Rooms folder to write into: told, not silent.
    (*dialogs)->messages.clear();
    QDir(rooms()).removeRecursively();
    (*dialogs)->fileAnswers = {marked};
    w().importRoom();
    QCOMPARE((*dialogs)->messages, QStringList({"Error Saving File"}));

    // Cancelling changes nothing.
    (*dialogs)->messages.clear();
    // The queued answer was used up by the import before, so the dialog returns no file, which
    // stands for Cancel.
    w().importRoom();
    QVERIFY((*dialogs)->messages.isEmpty());
  }

  void deletion() {
    w().scanRooms();
    select("Attic");
    (*dialogs)->confirmAnswers = {1};
    w().deleteRoom();
    QCOMPARE((*dialogs)->messages, QStringList({"Are you sure you want to delete Attic"}));
    QVERIFY(QFile::exists(room("Attic.jpg")));
    select("Attic");
    (*dialogs)->confirmAnswers = {0};
    w().deleteRoom();
    QVERIFY(!QFile::exists(room("Attic.jpg")));
    QCOMPARE(rowTexts(w()), QStringList({"kitchen", "Loft"}));
  }

  // A row naming a file outside the Rooms folder is never deleted.
  void deletionStaysInsideTheFolder() {
    const QString victim = outside.path() + "/keep.jpg";
    writePhoto(victim, Qt::red);
    w().scanRooms();
    select("Attic");
    // This path begins with the Rooms folder but climbs out of it through "..", so comparing only
    // the start of the path wouldn't be enough to refuse it.
    const QString sneaky =
        QDir::toNativeSeparators(rooms() + "/../../" + QDir(rooms()).relativeFilePath(victim));
    w().Popup_Rooms->SetRowTag(w().Popup_Rooms->SelectedRowIndex(), victim);
    (*dialogs)->confirmAnswers = {0};
    w().deleteRoom();
    w().Popup_Rooms->SetRowTag(w().Popup_Rooms->SelectedRowIndex(), sneaky);
    w().deleteRoom();
    QVERIFY(QFile::exists(victim));
    // The confirmation question would be recorded here, so an empty list shows that the refusal
    // comes before the user is asked.
    QVERIFY((*dialogs)->messages.isEmpty());
  }

  // The message in the interface's language, English where it has no text of its own.
  void exportNeedsAPicture_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("told");
    QTest::newRow("English") << ""
                             << "There is no room picture to save yet: choose an artwork and a room first.";
    QTest::newRow("translated") << "xx"
                                << "xx: no room picture yet";
  }
  void exportNeedsAPicture() {
    QFETCH(QString, language);
    QFETCH(QString, told);
    Strings::setTranslation("xx", {{"Strings.NothingToSave", "xx: no room picture yet"}});
    Strings::setActiveLanguage(language);
    // The translation is global. The guard also runs when a failing check returns early, so later
    // tests still see the English texts.
    const auto english = qScopeGuard([] {
      Strings::setActiveLanguage(QString());
      Strings::removeTranslation("xx");
    });
    w().scanRooms();
    (*dialogs)->fileAnswers = {outside.path() + "/never.tif"};
    w().SaveRoomAs();
    QCOMPARE((*dialogs)->messages, QStringList({told}));
    // The queued file name is still unused, which shows that the save dialog never opened.
    QCOMPARE((*dialogs)->fileAnswers.size(), size_t(1));  // no dialog
    QVERIFY(!QFile::exists(outside.path() + "/never.tif"));
  }

  void exportWritesFullSize() {
    artwork();
    writePhoto(rooms() + "/Big*%500.jpg", Qt::white, QSize(2000, 1200));
    w().scanRooms();
    select("Big");
    const QString path = outside.path() + "/room.tif";
    (*dialogs)->fileAnswers = {path};
    w().SaveRoomAs();
    // The export has the photo's own size, not that of the 984 x 577 view.
    QCOMPARE(ImageFiles::read(path).image.size(), QSize(2000, 1200));
    // The folder "missing" doesn't exist, so the write fails after the dialog has been answered.
    const QString bad = outside.path() + "/missing/room.tif";
    (*dialogs)->fileAnswers = {bad};
    w().SaveRoomAs();
    QCOMPARE((*dialogs)->messages, QStringList({"Error Saving File"}));
    QVERIFY(!QFile::exists(bad));
    QCOMPARE(count("PVXError: Error saving tiff " + QDir::toNativeSeparators(bad)), 1);
  }

  // The log support reads: the width tag as written in the name, and no
  // removal that does not happen.
  void logLines() {
    artwork();
    writePhoto(rooms() + "/Hall*%1200.jpg", Qt::white);
    w().scanRooms();
    select("Loft");
    // Equal to the composed picture's width, which gives the scale factor of 1 expected in the
    // log.
    w().actualPreviewWidth = 984;
    testenv::clearLog();
    w().CreateRoom();
    QCOMPARE(count("RoomActualWidth is: 400"), 1);
    QCOMPARE(count("actualPreviewWidth=984"), 1);
    QCOMPARE(count("scaleFactor=1  (WallArtPic.Width/actualPreviewWidth)"), 1);
    QCOMPARE(count("CanvasRoom.width=984"), 1);
    select("Hall");
    testenv::clearLog();
    w().CreateRoom();
    QCOMPARE(count("RoomActualWidth is: 120"), 1);
    QCOMPARE(w().RoomActualWidth, qint64(1200));
    w().setScale();
    QCOMPARE(count("removing size from file"), 0);
    QVERIFY(QFile::exists(room("Hall*%1200.jpg")));
    w().RoomMode = 0;
  }

  // Each change of the known size recomputes the width and composes the
  // picture at once; Return saves and composes once more.
  void typedWidthComposesOnEachChange() {
    artwork();
    w().scanRooms();
    select("Attic");
    w().WallArtPic = w().CreateRoom();
    measure();
    testenv::clearLog();
    qint64 shown = w().WallArtPic.cacheKey();
    int composed = 0;
    // The widths become 8, 80 and 800, so each keystroke yields a different picture. The log isn't
    // cleared inside the loop, so the count must rise by exactly one each time.
    for (const char* typed : {"1", "10", "100"}) {
      w().TextField_SizeRef->setText(typed);
      QCOMPARE(count("CR fired by TextField_SizeRef TextChange"), ++composed);
      QVERIFY2(w().WallArtPic.cacheKey() != shown, typed);
      shown = w().WallArtPic.cacheKey();
    }
    QCOMPARE(w().RoomActualWidth, qint64(800));  // 984 / 123 x 100
    w().TextField_SizeRef->setText("50");
    QCOMPARE(count("CR fired by TextField_SizeRef TextChange"), 4);
    QVERIFY(!w().TextField_SizeRef_KeyDown(QString(QChar(13))));
    QVERIFY(QFile::exists(room("Attic*%400.jpg")));
    // Return's composition is logged under its own text and so doesn't add to the four text
    // changes.
    QCOMPARE(count("CR fired by TextField_SizeRef Keydown"), 1);
  }

  // Another room keeps the artwork where it was in the view while it is on
  // the new photo; off it, it is placed as on a first showing.
  void roomChangeKeepsTheArtwork() {
    artwork();
    writePhoto(rooms() + "/Small*%400.jpg", Qt::white, QSize(492, 288));
    writePhoto(rooms() + "/Tall*%400.jpg", Qt::white, QSize(300, 600));
    w().scanRooms();
    select("Loft");
    w().WallArtPic = w().CreateRoom();
    w().RoomXoff = 300;
    w().RoomYoff = 200;
    select("Attic");  // the same size
    QCOMPARE(w().RoomXoff, qint64(300));
    QCOMPARE(w().RoomYoff, qint64(200));
    w().WallArtPic = w().CreateRoom();
    QCOMPARE(w().RoomXoff, qint64(300));
    select("Small");  // half the size: half the numbers, the same place
    // Offsets are in photo pixels, so 300 of 984 becomes 150 of 492. The tolerance is for
    // rounding, as 288 isn't exactly half of 577.
    QVERIFY(std::abs(w().RoomXoff - 150) <= 1);
    QVERIFY(std::abs(w().RoomYoff - 100) <= 1);
    w().WallArtPic = w().CreateRoom();
    // At 577 high this photo is only about 288 wide in the view, while the artwork sits at about
    // 300 from the picture's left edge. The offset is therefore reset to 0, meaning not placed.
    select("Tall");  // that place lies right of the narrow photo
    QCOMPARE(w().RoomXoff, qint64(0));
    w().WallArtPic = w().CreateRoom();
    // The first placing on this 300 x 600 photo is at half its width and a third of its height.
    QCOMPARE(w().RoomXoff, qint64(150));
    QCOMPARE(w().RoomYoff, qint64(200));
  }

  // The save dialog offers the TIFF type only; a name typed without it gets ".tif".
  void exportOffersTiff() {
    artwork();
    w().scanRooms();
    select("Loft");
    (*dialogs)->saveFilters.clear();
    (*dialogs)->fileAnswers = {outside.path() + "/typed", outside.path() + "/shown.png"};
    w().SaveRoomAs();
    w().SaveRoomAs();
    QCOMPARE((*dialogs)->saveFilters,
             QStringList({"image/tif (*.tif *.TIF *.tiff *.TIFF)", "image/tif (*.tif *.TIF *.tiff *.TIFF)"}));
    QVERIFY(ImageFiles::readTiff(outside.path() + "/typed.tif").ok());
    // An unfitting ending is kept and ".tif" added behind it, so the name still shows what was
    // typed.
    QVERIFY(ImageFiles::readTiff(outside.path() + "/shown.png.tif").ok());
    QVERIFY(!QFile::exists(outside.path() + "/typed"));
    QVERIFY(!QFile::exists(outside.path() + "/shown.png"));
  }

  // Painting draws what is there; the composition comes after the paint.
  void paintDoesNotCompose() {
    artwork();
    w().scanRooms();
    select("Loft");
    w().WallArtPic = QImage();
    testenv::clearLog();
    // grab() paints the widget at once, without returning to the event loop. A composition started
    // by the paint itself would therefore already be in the log on the next line.
    w().CanvasRoom->grab();
    QCOMPARE(count("CreateRoom Starts"), 0);
    // Runs the event loop until the composition requested by the paint has been carried out.
    QTRY_VERIFY(!w().WallArtPic.isNull());
    QCOMPARE(w().WallArtPic.size(), QSize(984, 577));
    w().CanvasRoom->grab();
    QCOMPARE(w().actualPreviewWidth, qint64(984));
    QCOMPARE(w().actualpreviewHeight, qint64(577));
  }

  // The canvas stays where the layout puts it; the picture is drawn centred
  // in it and pointer positions count from the picture's left edge.
  void paintCentresAndShiftsThePointer() {
    artwork();
    writePhoto(rooms() + "/Square*%300.jpg", Qt::white, QSize(800, 600));
    w().scanRooms();
    select("Square");
    const QPoint place = w().CanvasRoom->pos();
    w().WallArtPic = w().CreateRoom();
    // Fitted to the height of 577: 577 x 800 / 600 = 769. The rest of the 984 is split, leaving
    // (984 - 769) / 2 = 107 at the left.
    QCOMPARE(w().WallArtPic.size(), QSize(769, 577));
    w().CanvasRoom->grab();
    QCOMPARE(w().CanvasRoom->pos(), place);
    QCOMPARE(w().actualPreviewWidth, qint64(769));
    w().RoomMode = 1;
    // The press is at 207 in the canvas, and taking off the margin of 107 leaves 100 in the
    // picture. The grab above is needed first, as painting sets the preview size.
    w().CanvasRoom_MouseDown(107 + 100, 50);
    QCOMPARE(w().Scale1X, qint64(100));
    QCOMPARE(w().Scale1Y, qint64(50));
    w().CanvasRoom_MouseMove(107 + 300, 60);
    QCOMPARE(w().Scale2X, qint64(300));
    w().RoomMode = 0;
  }

  void dragging() {
    artwork();
    w().scanRooms();
    select("Loft");
    // No picture: nothing moves.
    w().WallArtPic = QImage();
    w().RoomXoff = 300;
    w().actualPreviewWidth = 984;
    QVERIFY(w().CanvasRoom_MouseDown(500, 200));
    w().CanvasRoom_MouseDrag(520, 200);
    QCOMPARE(w().RoomXoff, qint64(300));
    // Far to the left and up: the centre stops at 1, never 0.
    w().RoomXoff = 0;
    w().WallArtPic = w().CreateRoom();
    w().CanvasRoom->grab();
    QVERIFY(w().CanvasRoom_MouseDown(500, 200));
    w().CanvasRoom_MouseDrag(-4000, -4000);
    // Zero would mean not placed, and the next composition would move the artwork back to its
    // starting place, so 1 is the lowest value.
    QCOMPARE(w().RoomXoff, qint64(1));
    QCOMPARE(w().RoomYoff, qint64(1));
    // Ten pixels right of the previous position gives 1 + 10 = 11: each step counts from the last
    // pointer position, so the overshoot beyond the edge needn't be undone first.
    w().CanvasRoom_MouseDrag(-3990, -4000);
    QCOMPARE(w().RoomXoff, qint64(11));
    // Pressed before the artwork was placed: the move starts where the first
    // step finds it placed, without a jump.
    w().RoomXoff = w().RoomYoff = 0;
    QVERIFY(w().CanvasRoom_MouseDown(500, 200));
    w().WallArtPic = w().CreateRoom();
    const qint64 placedX = w().RoomXoff, placedY = w().RoomYoff;
    QVERIFY(placedX > 1);
    // This first step only takes over the offsets the composition has just set and the pointer's
    // present position; the next one, 20 right and 10 up, moves by just that much.
    w().CanvasRoom_MouseDrag(540, 230);
    QCOMPARE(w().RoomXoff, placedX);
    QCOMPARE(w().RoomYoff, placedY);
    w().CanvasRoom_MouseDrag(560, 220);
    QCOMPARE(w().RoomXoff, placedX + 20);
    QCOMPARE(w().RoomYoff, placedY - 10);
  }

  void prepWallArt() {
    QImage art(10, 10, QImage::Format_RGB32);
    w().PreviewImage = art;
    w().RoundRectanglePVXMedia->setVisible(false);
    w().PrepWallArt();
    // Equal keys mean that the preview is passed on as it is, with no scaling or repainting; its
    // unset pixels therefore don't matter.
    QCOMPARE(w().WallArtPic.cacheKey(), art.cacheKey());
    // isHidden() is asked because isVisible() stays false for as long as a parent window isn't
    // shown.
    QVERIFY(!w().RoundRectanglePVXMedia->isHidden());
    QVERIFY(!w().Label_PVXtab->isHidden());
  }
};

// A QApplication is needed because the tests use real widgets. The generated moc code is included
// after the class, since a Q_OBJECT class defined in a .cpp file has no header for moc to work
// from.
TESSIVO_TEST_MAIN(RoomWindowTest, QApplication)
#include "tst_roomwindow.moc"
