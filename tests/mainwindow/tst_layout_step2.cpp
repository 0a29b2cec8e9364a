#include <QApplication>
#include <QMetaMethod>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>
#include <map>
#include <memory>

#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/layout/Steps.h"
#include "support/LayoutTableCheck.h"
#include "support/TestEnv.h"

// The tables here are laid out by hand, column by column, to be read
// against the window's design.
// clang-format off

// The second building step of the main window: the end of the Selection page
// and the first half of the Wall Art page.
using namespace layoutcheck;

namespace {

// The step's design: the text is what the control shows or holds as the
// building leaves it (stateOf).
const Rows& rows() {
  // clang-format off
  static const Rows r = {
      {"PushButton_DelFav",     "PushButton",     "Rectangle_S",          0, {401, 117, 68, 20},   {}, true,  false, true,  "-"},
      {"PushButton_AddFav",     "PushButton",     "Rectangle_S",          0, {473, 117, 68, 20},   {}, true,  false, true,  "+"},
      {"PushButton_Edit",       "PushButton",     "Rectangle_S",          0, {7, 744, 105, 20},    {}, false, true,  true,  "Edit"},
      {"ProgressWheel_Pub",     "ProgressWheel",  "Rectangle_S",          0, {285, 53, 16, 16},    {}, false, true,  false, ""},
      {"Rectangle_W",           "Rectangle",      "TabPanel1_page1",      1, {0, 32, 1024, 738},   {}, true,  true,  false, ""},
      {"Label_PVXtab",          "Label",          "Rectangle_W",          1, {682, 617, 150, 20},  {}, true,  true,  false, "Output"},
      {"Label_ArtSection",      "Label",          "Rectangle_W",          1, {310, 617, 100, 20},  {}, true,  true,  false, "Art"},
      {"CanvasRoom",            "Canvas",         "Rectangle_W",          1, {20, 39, 984, 577},   {}, true,  true,  false, ""},
      {"Label_Rooms",           "Label",          "Rectangle_W",          1, {9, 617, 100, 20},    {}, true,  true,  false, "Rooms"},
      {"RoundRectangle_Rooms",  "RoundRectangle", "Rectangle_W",          1, {0, 637, 296, 130},   {}, true,  true,  false, ""},
      {"PushButton_deleteRoom", "PushButton",     "RoundRectangle_Rooms", 1, {175, 691, 95, 20},   {}, true,  false, true,  "Delete"},
      {"PushButton_ImportRoom", "PushButton",     "RoundRectangle_Rooms", 1, {81, 691, 91, 20},    {}, true,  true,  true,  "Import"},
      {"Label_CM",              "Label",          "RoundRectangle_Rooms", 1, {218, 667, 26, 20},   {}, true,  true,  false, "cm"},
      {"TextField_SizeRef",     "TextField",      "RoundRectangle_Rooms", 1, {176, 666, 41, 22},   {}, true,  true,  true,  ""},
      {"PushButton_ScaleRoom",  "PushButton",     "RoundRectangle_Rooms", 1, {81, 667, 91, 20},    {}, true,  true,  true,  "Adjust"},
      {"Label_RoomScale",       "Label",          "RoundRectangle_Rooms", 1, {10, 667, 66, 20},    {}, true,  true,  false, "Scale"},
      {"Popup_Rooms",           "PopupMenu",      "RoundRectangle_Rooms", 1, {81, 643, 136, 20},   {}, true,  true,  true,  "rows 0, chosen -1"},
      {"Label_RoomSelect",      "Label",          "RoundRectangle_Rooms", 1, {10, 644, 66, 20},    {}, true,  true,  false, "Select:"},
      {"Label_ScaleHelp",       "Label",          "RoundRectangle_Rooms", 1, {7, 715, 286, 45},    {}, true,  true,  false, ""},
      {"RoundRectangle_Art",    "RoundRectangle", "Rectangle_W",          1, {305, 637, 362, 130}, {}, true,  true,  false, ""},
      {"Slider_FrameSize",      "Slider",         "RoundRectangle_Art",   1, {547, 647, 106, 23},  {}, true,  true,  true,  "5..400:50 step 1/20"},
      {"Label_CMwa",            "Label",          "RoundRectangle_Art",   1, {509, 645, 34, 20},   {}, true,  true,  false, "cm"},
      {"Label_size",            "Label",          "RoundRectangle_Art",   1, {305, 645, 61, 20},   {}, true,  true,  false, "Formaat"},
      {"TextField_RLheight",    "TextField",      "RoundRectangle_Art",   1, {445, 644, 57, 22},   {}, true,  true,  true,  ""},
      {"Label_X",               "Label",          "RoundRectangle_Art",   1, {433, 643, 12, 20},   {}, true,  true,  false, "x"},
      {"TextField_RLwidth",     "TextField",      "RoundRectangle_Art",   1, {372, 644, 57, 22},   {}, true,  true,  true,  ""},
      {"Label_calculatedPrice", "Label",          "RoundRectangle_Art",   1, {374, 709, 286, 20},  {}, true,  true,  false, "-"},
      {"Canvas_Q",              "Canvas",         "RoundRectangle_Art",   1, {373, 676, 100, 20},  {}, true,  true,  false, ""},
      {"Label_outdpi",          "Label",          "RoundRectangle_Art",   1, {478, 675, 35, 20},   {}, true,  true,  false, "-"},
      {"Label_PVXdpi",          "Label",          "RoundRectangle_Art",   1, {526, 674, 24, 20},   {}, true,  true,  false, "dpi"},
  };
  // clang-format on
  return r;
}

// The step's controls in building order.
const QStringList kStepControls = namesOf(rows());

// What a control shows or holds at design, in one comparable text.
QString stateOf(QWidget* w) {
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* f = qobject_cast<QLineEdit*>(w)) return f->text();
  if (auto* s = qobject_cast<QSlider*>(w))
    return QString("%1..%2:%3 step %4/%5")
        .arg(s->minimum())
        .arg(s->maximum())
        .arg(s->value())
        .arg(s->singleStep())
        .arg(s->pageStep());
  if (auto* p = qobject_cast<PopupMenu*>(w))
    return QString("rows %1, chosen %2").arg(p->RowCount()).arg(p->SelectedRowIndex());
  return QString();
}

// The colour a control is drawn in: a shape's fill, a label's text.
QString colourOf(QWidget* w) {
  if (auto* r = qobject_cast<Rectangle*>(w)) return r->FillColor.name();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->palette().color(QPalette::WindowText).name();
  return QString();
}

int alignmentOf(QWidget* w) {
  auto* l = qobject_cast<QLabel*>(w);
  if (!l) return 0;
  const Qt::Alignment h = l->alignment() & Qt::AlignHorizontal_Mask;
  return h == Qt::AlignRight ? 3 : h == Qt::AlignHCenter ? 2 : 1;
}

// Counts one signal's emissions, whatever its arguments.
class SignalCounter : public QObject {
  Q_OBJECT
 public:
  SignalCounter(QObject* sender, const QMetaMethod& signal)
      : name(QString::fromLatin1(signal.methodSignature())) {
    const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("hit()"));
    connected = bool(QObject::connect(sender, signal, this, slot));
  }
  QString name;
  bool connected = false;
  int count = 0;
 public slots:
  void hit() { ++count; }
};

using Counters = std::vector<std::unique_ptr<SignalCounter>>;

// Watches every signal of a control from now on.
Counters countEverySignal(QObject* o) {
  Counters counters;
  const QMetaObject* mo = o->metaObject();
  for (int i = QObject::staticMetaObject.methodCount(); i < mo->methodCount(); ++i) {
    const QMetaMethod m = mo->method(i);
    if (m.methodType() == QMetaMethod::Signal && m.access() != QMetaMethod::Private)
      counters.push_back(std::make_unique<SignalCounter>(o, m));
  }
  return counters;
}

// The signals that fired, or what could not be watched.
QString firedSignals(const Counters& counters) {
  QStringList out;
  for (const auto& c : counters) {
    if (!c->connected) out << "unwatched " + c->name;
    if (c->count) out << c->name;
  }
  return out.join(", ");
}

// The rows of this step that connect handlers.
QStringList boundControls() {
  QStringList out;
  for (const ControlDesign& d : designStep2())
    if (d.bind) out << d.name;
  return out;
}

// A second main window, outside the single instance, for watching one
// building step from the inside.
class ProbeWindow : public W_Main {
 public:
  ProbeWindow() = default;
};

// The next control that takes the Tab key after w.
QWidget* nextTabStop(QWidget* w) {
  for (QWidget* n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
    if ((n->focusPolicy() & Qt::TabFocus) && !n->isHidden() && n->isEnabled()) return n;
  return nullptr;
}

}  // namespace

class TestLayoutStep2 : public QObject {
  Q_OBJECT
  std::unique_ptr<testenv::DialogScope> m_dialogs;
  // Counters attached right after each bound control of the real window was built.
  std::map<QString, Counters> m_afterBuilt;
  // What had fired by the time the last control of the window was about to be built.
  std::map<QString, QString> m_firedWhileBuilding;
  QStringList m_designAtBinding;
  // The step's controls as the building left them, before the window's open pass.
  struct Built {
    bool visible = false;
    bool enabled = false;
    QString state;
    QString colour;
    int align = 0;
  };
  std::map<QString, Built> m_built;

 private slots:
  void initTestCase() {
    m_dialogs = std::make_unique<testenv::DialogScope>();
    const QStringList bound = boundControls();
    // Before each control is built, the one before it is complete: watch it
    // from there on. The last call comes before the window's last control,
    // so what it records is the end of building, before any Open handler.
    QString previous;
    W_Main::beforeBuildingControl = [this, bound, previous](int, const QString& name) mutable {
      W_Main* w = W_Main::existing();
      if (bound.contains(previous)) {
        QObject* done = w->_ControlByName(previous);
        m_afterBuilt[previous] = countEverySignal(done);
        if (previous == QLatin1String("Slider_FrameSize"))
          m_designAtBinding << stateOf(qobject_cast<QWidget*>(done));
      }
      for (const auto& [watched, counters] : m_afterBuilt)
        m_firedWhileBuilding[watched] = firedSignals(counters);
      if (w->_ControlByName(kStepControls.last()))
        for (const QString& c : kStepControls)
          if (auto* cw = qobject_cast<QWidget*>(w->_ControlByName(c)))
            m_built[c] = Built{!cw->isHidden(), cw->isEnabled(), stateOf(cw), colourOf(cw), alignmentOf(cw)};
      previous = name;
    };
    W_Main::instance();
    W_Main::beforeBuildingControl = nullptr;
  }

  void cleanupTestCase() { m_dialogs.reset(); }

  // The table holds the thirty controls in order, matching the window's list.
  void buildingOrder() {
    QStringList tableNames;
    for (const ControlDesign& d : designStep2()) tableNames << d.name;
    QCOMPARE(tableNames, kStepControls);

    QStringList listed;  // numbers 31 to 60 of the window's control list
#define TESSIVO_LISTED(n, Name, Cls, Group) \
  if (n >= 31 && n <= 60) listed << QStringLiteral(#Name);
    TESSIVO_MAIN_CONTROLS(TESSIVO_LISTED)
#undef TESSIVO_LISTED
    QCOMPARE(listed, kStepControls);

    W_Main& w = W_Main::instance();
    const int first = int(w.Controls().indexOf(w.PushButton_DelFav));
    QVERIFY(first > int(w.Controls().indexOf(w.Rectangle_S)));
    checkConsecutive(w, kStepControls);
    if (QTest::currentTestFailed()) return;
    // Once the first step is complete, the step starts at number 31.
    if (w._ControlByName("PushButton_ShowFavs")) QCOMPARE(first, 30);
  }

  void design_data() {
    addRows(rows());
  }

  // Each control as the design has it, found through the registry and its accessor.
  void design() {
    QFETCH(Row, row);
    const QString name = QString::fromLatin1(row.name);
    QWidget* w = widget(name);
    QVERIFY2(w, qPrintable(name + " is not registered"));
    QCOMPARE(w->objectName(), name);
    QCOMPARE(QString(w->metaObject()->className()), QString(row.cls));
    QCOMPARE(w->parentWidget()->objectName(), QString(row.parent));
    QCOMPARE(pageOf(w), row.page);
    QCOMPARE(windowRect(w), row.rect);
    QCOMPARE(bool(w->focusPolicy() & Qt::TabFocus), row.takesFocus);
    // The rest as the building left it: Open handlers may fill controls later.
    QVERIFY(m_built.count(name));
    const Built& b = m_built.at(name);
    QCOMPARE(b.visible, row.visible);
    QCOMPARE(b.enabled, row.enabled);
    QCOMPARE(b.state, row.text);
  }

  // Colours and alignment as the building left them (alignment 1 left, 2
  // centre, 3 right).
  void looks_data() {
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("align");
    const QString white = "#ffffff";
    QTest::newRow("Rectangle_W") << "#2a2a2a" << 0;
    QTest::newRow("Label_PVXtab") << white << 1;
    QTest::newRow("Label_ArtSection") << white << 1;
    QTest::newRow("Label_Rooms") << white << 1;
    QTest::newRow("RoundRectangle_Rooms") << "#424242" << 0;
    QTest::newRow("Label_CM") << white << 1;
    QTest::newRow("Label_RoomScale") << white << 3;
    QTest::newRow("Label_RoomSelect") << white << 3;
    QTest::newRow("Label_ScaleHelp") << white << 2;
    QTest::newRow("RoundRectangle_Art") << "#424242" << 0;
    QTest::newRow("Label_CMwa") << white << 1;
    QTest::newRow("Label_size") << white << 3;
    QTest::newRow("Label_X") << white << 1;
    QTest::newRow("Label_calculatedPrice") << white << 1;
    QTest::newRow("Label_outdpi") << "#f1eded" << 3;
    QTest::newRow("Label_PVXdpi") << white << 1;
  }

  void looks() {
    QFETCH(QString, colour);
    QFETCH(int, align);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(m_built.count(name));
    const Built& b = m_built.at(name);
    if (!colour.isEmpty()) QCOMPARE(b.colour, colour);
    if (align) QCOMPARE(b.align, align);
  }

  // Looks that the table above does not cover.
  void shapesAndLabels() {
    W_Main& w = W_Main::instance();
    QCOMPARE(w.Rectangle_W->BorderThickness, 1);
    QCOMPARE(w.Rectangle_W->BorderColor, QColor(Qt::black));
    for (Rectangle* group :
         {static_cast<Rectangle*>(w.RoundRectangle_Rooms), static_cast<Rectangle*>(w.RoundRectangle_Art)}) {
      QCOMPARE(group->BorderThickness, 0);
      QCOMPARE(group->CornerWidth, 4);
    }
    QVERIFY(w.Label_ScaleHelp->wordWrap());
    QCOMPARE(w.Slider_FrameSize->tickPosition(), QSlider::NoTicks);
    QVERIFY(w.Slider_FrameSize->hasTracking());
    // Texts come from the texts table, not from the design.
    for (const char* key :
         {"Strings.Edit_", "Strings.Output", "Strings.Art", "Strings.Rooms", "Strings.Delete",
          "Strings.Import", "Strings.AdjustScale", "Strings.Scale", "Strings.SelectRoom"})
      QVERIFY2(Strings::contains(key), key);
  }

  // Buttons never answer Return or Escape; shapes, canvases and the wheel take no focus.
  void focusAndDefaults() {
    for (const QString& name : kStepControls) {
      QWidget* w = widget(name);
      if (auto* b = qobject_cast<QPushButton*>(w)) {
        QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(name));
        QVERIFY2(b->focusPolicy() & Qt::TabFocus, qPrintable(name));
      }
      if (qobject_cast<Rectangle*>(w) || qobject_cast<Canvas*>(w) || qobject_cast<ProgressWheel*>(w) ||
          qobject_cast<QLabel*>(w))
        QVERIFY2(!(w->focusPolicy() & Qt::TabFocus), qPrintable(name));
    }
  }

  void tabOrder_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("delete to import") << "PushButton_deleteRoom"
                                      << "PushButton_ImportRoom";
    QTest::newRow("import to size") << "PushButton_ImportRoom"
                                    << "TextField_SizeRef";
    QTest::newRow("size to adjust") << "TextField_SizeRef"
                                    << "PushButton_ScaleRoom";
    QTest::newRow("adjust to rooms") << "PushButton_ScaleRoom"
                                     << "Popup_Rooms";
    QTest::newRow("slider to height") << "Slider_FrameSize"
                                      << "TextField_RLheight";
    QTest::newRow("height to width") << "TextField_RLheight"
                                     << "TextField_RLwidth";
  }

  void tabOrder() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QWidget* next = nextTabStop(widget(from));
    QVERIFY(next);
    QCOMPARE(next->objectName(), to);
  }

  // Every handler of the step is bound to its event, once.
  void handlersBound() {
    W_Main& w = W_Main::instance();
    struct Binding {
      const char* what;
      std::function<QMetaObject::Connection()> connectAgain;
    };
    // Connecting once more as a unique connection fails exactly when the binding exists.
    auto again = [&w](auto* sender, auto signal, auto handler) {
      return [&w, sender, signal, handler] {
        return QObject::connect(sender, signal, &w, handler, Qt::UniqueConnection);
      };
    };
    const std::vector<Binding> bindings = {
        {"DelFav Action",
         again(w.PushButton_DelFav, &PushButton::clicked, &W_Main::PushButton_DelFav_Action)},
        {"AddFav Action",
         again(w.PushButton_AddFav, &PushButton::clicked, &W_Main::PushButton_AddFav_Action)},
        {"Edit Action", again(w.PushButton_Edit, &PushButton::clicked, &W_Main::PushButton_Edit_Action)},
        {"CanvasRoom Paint", again(w.CanvasRoom, &Canvas::Paint, &W_Main::CanvasRoom_Paint)},
        {"CanvasRoom MouseEnter", again(w.CanvasRoom, &Canvas::MouseEnter, &W_Main::CanvasRoom_MouseEnter)},
        {"CanvasRoom MouseMove", again(w.CanvasRoom, &Canvas::MouseMove, &W_Main::CanvasRoom_MouseMove)},
        {"CanvasRoom DropObject", again(w.CanvasRoom, &Canvas::DropObject, &W_Main::CanvasRoom_DropObject)},
        {"CanvasRoom MouseDrag", again(w.CanvasRoom, &Canvas::MouseDrag, &W_Main::CanvasRoom_MouseDrag)},
        {"deleteRoom Action",
         again(w.PushButton_deleteRoom, &PushButton::clicked, &W_Main::PushButton_deleteRoom_Action)},
        {"ImportRoom Action",
         again(w.PushButton_ImportRoom, &PushButton::clicked, &W_Main::PushButton_ImportRoom_Action)},
        {"SizeRef LostFocus",
         again(w.TextField_SizeRef, &TextField::LostFocus, &W_Main::TextField_SizeRef_LostFocus)},
        {"SizeRef TextChange",
         again(w.TextField_SizeRef, &TextField::textChanged, &W_Main::TextField_SizeRef_TextChange)},
        {"ScaleRoom Action",
         again(w.PushButton_ScaleRoom, &PushButton::clicked, &W_Main::PushButton_ScaleRoom_Action)},
        {"Popup_Rooms Change", again(w.Popup_Rooms, &PopupMenu::Change, &W_Main::Popup_Rooms_Change)},
        {"Slider ValueChanged",
         again(w.Slider_FrameSize, &Slider::valueChanged, &W_Main::Slider_FrameSize_ValueChanged)},
        {"RLheight LostFocus",
         again(w.TextField_RLheight, &TextField::LostFocus, &W_Main::TextField_RLheight_LostFocus)},
        {"RLwidth LostFocus",
         again(w.TextField_RLwidth, &TextField::LostFocus, &W_Main::TextField_RLwidth_LostFocus)},
        {"Canvas_Q Paint", again(w.Canvas_Q, &Canvas::Paint, &W_Main::Canvas_Q_Paint)},
    };
    for (const Binding& b : bindings) {
      QMetaObject::Connection again = b.connectAgain();
      const bool wasBound = !again;
      if (again) QObject::disconnect(again);
      QVERIFY2(wasBound, b.what);
    }
    // Events answered through a function rather than a signal.
    QVERIFY(w.CanvasRoom->MouseDown);
    QVERIFY(w.TextField_SizeRef->KeyDown);
    QVERIFY(w.TextField_RLheight->KeyDown);
    QVERIFY(w.TextField_RLwidth->KeyDown);
    // The room view and the quality display answer nothing else.
    QVERIFY(!w.Canvas_Q->MouseDown);
  }

  // Within the step, every bound control gets its design values before its
  // handlers, and nothing it emits from then on reaches a handler.
  void bindingComesAfterDesign() {
    W_Main::beforeBuildingControl = nullptr;
    ProbeWindow probe;
    probe.Layout();
    DesignTable parents;  // what the step builds into, from the first step
    for (const ControlDesign& d : designStep1())
      if (d.name == QLatin1String("TabPanel1") || d.name == QLatin1String("Rectangle_S"))
        parents.push_back(d);
    probe.buildStep(parents);

    DesignTable table = designStep2();
    std::map<QString, Counters> counters;
    bool sliderBoundAtDesign = true;
    QString sliderAtDesign;
    for (ControlDesign& d : table) {
      if (!d.bind) continue;
      auto original = d.apply;
      const QString name = d.name;
      d.apply = [&, original, name](QObject* o, W_Main& w) {
        if (original) original(o, w);
        if (name == QLatin1String("Slider_FrameSize")) {
          sliderAtDesign = stateOf(qobject_cast<QWidget*>(o));
          auto c = QObject::connect(w.Slider_FrameSize, &Slider::valueChanged, &w,
                                    &W_Main::Slider_FrameSize_ValueChanged, Qt::UniqueConnection);
          sliderBoundAtDesign = !c;
          if (c) QObject::disconnect(c);
        }
        counters[name] = countEverySignal(o);
      };
    }
    probe.buildStep(table);

    QCOMPARE(sliderAtDesign, QString("5..400:50 step 1/20"));
    QVERIFY2(!sliderBoundAtDesign, "the slider's handler was bound before its design value was set");
    QCOMPARE(int(counters.size()), boundControls().size());
    for (const auto& [name, list] : counters)
      QVERIFY2(firedSignals(list).isEmpty(), qPrintable(name + ": " + firedSignals(list)));
    // A fresh slider does announce the design value: only the order keeps the handler out.
    Slider fresh;
    QSignalSpy changed(&fresh, &Slider::valueChanged);
    fresh.setRange(5, 400);
    fresh.setValue(50);
    QVERIFY(!changed.isEmpty());
  }

  // From the end of each bound control's row through the rest of the
  // window's building, none of the step's controls emitted anything.
  void laterBuildingRunsNoHandler() {
    QCOMPARE(m_designAtBinding, QStringList{"5..400:50 step 1/20"});
    QStringList watched;
    for (const auto& [name, fired] : m_firedWhileBuilding) {
      watched << name;
      QVERIFY2(fired.isEmpty(), qPrintable(name + ": " + fired));
    }
    for (const QString& name : boundControls()) QVERIFY2(watched.contains(name), qPrintable(name));
  }

  void openStylesFields_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("SizeRef") << "TextField_SizeRef";
    QTest::newRow("RLheight") << "TextField_RLheight";
    QTest::newRow("RLwidth") << "TextField_RLwidth";
  }

  // The design says white with black text; the open pass makes the fields dark.
  void openStylesFields() {
    QFETCH(QString, name);
    const ControlDesign* d = W_Main::instance().DesignOf(name);
    QVERIFY(d && d->backColor && d->textColor);
    QCOMPARE(*d->backColor, QColor(Qt::white));
    QCOMPARE(*d->textColor, QColor(Qt::black));
    QWidget* f = widget(name);
    QCOMPARE(f->palette().color(QPalette::Base), QColor(0x33, 0x33, 0x33));
    QCOMPARE(f->palette().color(QPalette::Text), QColor(0xFF, 0xFF, 0xFF));
  }

  void keysReachFields_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    for (const char* f : {"TextField_SizeRef", "TextField_RLheight", "TextField_RLwidth"}) {
      QTest::addRow("%s Return", f) << QString(f) << int(Qt::Key_Return);
      QTest::addRow("%s digit", f) << QString(f) << int(Qt::Key_7);
    }
  }

  // Return commits through the field's handlers but, like every key, is not swallowed.
  void keysReachFields() {
    QFETCH(QString, name);
    QFETCH(int, key);
    auto* f = qobject_cast<TextField*>(widget(name));
    QVERIFY(f);
    f->clear();
    QSignalSpy returned(f, &QLineEdit::returnPressed);
    QTest::keyClick(f, Qt::Key(key));
    if (key == Qt::Key_Return) {
      QCOMPARE(returned.count(), 1);
      QCOMPARE(f->KeyDown(QString(QChar(13)), Qt::Key_Return), false);
    } else {
      QCOMPARE(f->text(), QString("7"));
    }
    f->clear();
  }

  // The canvas events the room view binds reach their signals.
  void canvasPassesEnterAndDrops() {
    Canvas c;
    QSignalSpy entered(&c, &Canvas::MouseEnter);
    std::vector<const QMimeData*> dropped;
    QObject::connect(&c, &Canvas::DropObject, &c,
                     [&dropped](const QMimeData* d, Qt::DropAction) { dropped.push_back(d); });
    QEnterEvent enter(QPointF(3, 4), QPointF(3, 4), QPointF(3, 4));
    QApplication::sendEvent(&c, &enter);
    QCOMPARE(entered.count(), 1);

    c.setAcceptDrops(true);
    QMimeData data;
    data.setText("room");
    QDragEnterEvent dragEnter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&c, &dragEnter);
    QVERIFY(dragEnter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&c, &drop);
    QCOMPARE(dropped, std::vector<const QMimeData*>{&data});
  }

  void resizeMovesAnchoredControls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    // At 1124 x 818: what is locked to the right or bottom follows; groups
    // carry their top-locked members along.
    QTest::newRow("PushButton_DelFav") << "PushButton_DelFav" << QRect(401, 117, 68, 20);
    QTest::newRow("PushButton_AddFav") << "PushButton_AddFav" << QRect(473, 117, 68, 20);
    QTest::newRow("PushButton_Edit") << "PushButton_Edit" << QRect(7, 794, 105, 20);
    QTest::newRow("ProgressWheel_Pub") << "ProgressWheel_Pub" << QRect(285, 53, 16, 16);
    QTest::newRow("Rectangle_W") << "Rectangle_W" << QRect(0, 32, 1124, 788);
    QTest::newRow("Label_PVXtab") << "Label_PVXtab" << QRect(782, 667, 150, 20);
    QTest::newRow("Label_ArtSection") << "Label_ArtSection" << QRect(310, 667, 100, 20);
    QTest::newRow("CanvasRoom") << "CanvasRoom" << QRect(20, 39, 1084, 627);
    QTest::newRow("Label_Rooms") << "Label_Rooms" << QRect(9, 667, 100, 20);
    QTest::newRow("RoundRectangle_Rooms") << "RoundRectangle_Rooms" << QRect(0, 687, 296, 130);
    QTest::newRow("PushButton_deleteRoom") << "PushButton_deleteRoom" << QRect(175, 741, 95, 20);
    QTest::newRow("PushButton_ImportRoom") << "PushButton_ImportRoom" << QRect(81, 741, 91, 20);
    QTest::newRow("Label_CM") << "Label_CM" << QRect(218, 717, 26, 20);
    QTest::newRow("TextField_SizeRef") << "TextField_SizeRef" << QRect(176, 716, 41, 22);
    QTest::newRow("PushButton_ScaleRoom") << "PushButton_ScaleRoom" << QRect(81, 717, 91, 20);
    QTest::newRow("Label_RoomScale") << "Label_RoomScale" << QRect(10, 717, 66, 20);
    QTest::newRow("Popup_Rooms") << "Popup_Rooms" << QRect(81, 693, 136, 20);
    QTest::newRow("Label_RoomSelect") << "Label_RoomSelect" << QRect(10, 694, 66, 20);
    QTest::newRow("Label_ScaleHelp") << "Label_ScaleHelp" << QRect(7, 765, 286, 45);
    QTest::newRow("RoundRectangle_Art") << "RoundRectangle_Art" << QRect(305, 687, 462, 130);
    QTest::newRow("Slider_FrameSize") << "Slider_FrameSize" << QRect(547, 697, 106, 23);
    QTest::newRow("Label_CMwa") << "Label_CMwa" << QRect(509, 695, 34, 20);
    QTest::newRow("Label_size") << "Label_size" << QRect(305, 695, 61, 20);
    QTest::newRow("TextField_RLheight") << "TextField_RLheight" << QRect(445, 694, 57, 22);
    QTest::newRow("Label_X") << "Label_X" << QRect(433, 693, 12, 20);
    QTest::newRow("TextField_RLwidth") << "TextField_RLwidth" << QRect(372, 694, 57, 22);
    QTest::newRow("Label_calculatedPrice") << "Label_calculatedPrice" << QRect(374, 759, 286, 20);
    QTest::newRow("Canvas_Q") << "Canvas_Q" << QRect(373, 726, 100, 20);
    QTest::newRow("Label_outdpi") << "Label_outdpi" << QRect(478, 725, 35, 20);
    QTest::newRow("Label_PVXdpi") << "Label_PVXdpi" << QRect(526, 724, 24, 20);
  }

  // Runs last: it shows and grows the window.
  void resizeMovesAnchoredControls() {
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    W_Main& w = W_Main::instance();
    const QSize grown(1024 + 100, 768 + 50);
    if (w.centralWidget()->size() != grown) {
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      setCentralSize(w, grown);
      if (QTest::currentTestFailed()) return;
    }
    QCOMPARE(windowRect(widget(name)), rect);
  }
};

TESSIVO_TEST_MAIN(TestLayoutStep2, QApplication)
#include "tst_layout_step2.moc"
// clang-format on
