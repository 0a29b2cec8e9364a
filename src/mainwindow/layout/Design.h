#pragma once
// The design of one control of a window, as a row of a building step's table.
// Positions are window coordinates at the design size of 1024 x 768, also for
// controls inside pages and groups; the builder converts them.
#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The tables here are laid out by hand, column by column, to be read
// against the window's design.
// clang-format off

class QObject;
class W_Main;

enum Lock : unsigned { LockLeft = 1, LockTop = 2, LockRight = 4, LockBottom = 8 };

struct FontDesign {
  QString family;   // empty or "System": the default font
  double size = 0;  // 0: the default size
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

struct ControlDesign {
  QString name;
  QString parent;        // empty: the window; a page lies on "TabPanel1" with page set
  int page = -1;         // page index of TabPanel1, 0-based; -1 on no page
  QRect rect;            // window coordinates at 1024 x 768
  unsigned locks = LockLeft | LockTop;
  bool visible = true;
  bool enabled = true;
  int tabIndex = -1;
  bool tabStop = true;

  QString text;          // caption, label text or field value
  QString textKey;       // key in the texts table; wins over text
  QString tooltip;
  QString tooltipKey;
  QString hint;          // cue text of a field
  QStringList rows;      // design rows of a pop-up menu or list
  std::optional<int> selectedRow;
  std::optional<int> value;           // slider, progress bar, check box (0/1)
  std::optional<int> minimum, maximum;
  int alignment = 0;                  // 0 default, 1 left, 2 centre, 3 right
  std::optional<FontDesign> font;
  std::optional<QColor> textColor;
  std::optional<QColor> backColor;    // fill of shapes, background of fields
  std::optional<QColor> borderColor;
  std::optional<int> borderWidth;
  std::optional<int> cornerWidth;
  bool password = false;
  bool readOnly = false;
  int maxLength = 0;
  bool multiline = false;
  int period = 0;                     // timers, milliseconds
  int runMode = 0;                    // timers

  // Anything the fields above can't say, applied after them.
  std::function<void(QObject* control, W_Main& w)> apply;
  // Connects the control's events to the window's handlers; runs last.
  std::function<void(W_Main& w)> bind;
  // The control's Open handler; runs once in the window's open pass.
  std::function<void(W_Main& w)> open;
};

// Fluent construction of a table row: D("PushButton_Search").in("Rectangle_S", 0)...
class D {
public:
  explicit D(const QString& name) { d.name = name; }
  D& in(const QString& parent, int page) { d.parent = parent; d.page = page; return *this; }
  D& onWindow() { d.parent.clear(); d.page = -1; return *this; }
  D& at(int left, int top, int width, int height) { d.rect = QRect(left, top, width, height); return *this; }
  D& locks(unsigned l) { d.locks = l; return *this; }
  D& hidden() { d.visible = false; return *this; }
  D& visible(bool v) { d.visible = v; return *this; }
  D& disabled() { d.enabled = false; return *this; }
  D& enabled(bool e) { d.enabled = e; return *this; }
  D& tab(int index, bool stop = true) { d.tabIndex = index; d.tabStop = stop; return *this; }
  D& noTabStop() { d.tabStop = false; return *this; }
  D& text(const QString& t) { d.text = t; return *this; }
  D& textKey(const QString& k) { d.textKey = k; return *this; }
  D& tooltip(const QString& t) { d.tooltip = t; return *this; }
  D& tooltipKey(const QString& k) { d.tooltipKey = k; return *this; }
  D& hint(const QString& h) { d.hint = h; return *this; }
  D& rows(const QStringList& r) { d.rows = r; return *this; }
  D& selected(int row) { d.selectedRow = row; return *this; }
  D& value(int v) { d.value = v; return *this; }
  D& range(int min, int max) { d.minimum = min; d.maximum = max; return *this; }
  D& align(int a) { d.alignment = a; return *this; }
  D& font(const QString& family, double size, bool bold = false, bool italic = false, bool underline = false) {
    d.font = FontDesign{family, size, bold, italic, underline};
    return *this;
  }
  D& textColor(QColor c) { d.textColor = c; return *this; }
  D& backColor(QColor c) { d.backColor = c; return *this; }
  D& border(QColor c, int width) { d.borderColor = c; d.borderWidth = width; return *this; }
  D& corner(int w) { d.cornerWidth = w; return *this; }
  D& password() { d.password = true; return *this; }
  D& readOnly() { d.readOnly = true; return *this; }
  D& maxLength(int n) { d.maxLength = n; return *this; }
  D& multiline() { d.multiline = true; return *this; }
  D& timer(int runMode, int periodMs) { d.runMode = runMode; d.period = periodMs; return *this; }
  D& apply(std::function<void(QObject*, W_Main&)> f) { d.apply = std::move(f); return *this; }
  D& bind(std::function<void(W_Main&)> f) { d.bind = std::move(f); return *this; }
  // One-line bindings (defined in Binding.h), added to what bind() says:
  //   .on(&PushButton::clicked, &W_Main::PushButton_Search_Action)
  //   .keyDown(&W_Main::TextField_Keyword_KeyDown)     the field's KeyDown, given the key
  //   .hook(&Canvas::MouseDown, &W_Main::CanvasRoom_MouseDown)   a callback member, same arguments
  template <class Control, class... SignalArgs, class Handler>
  D& on(void (Control::*signal)(SignalArgs...), Handler handler);
  template <class Handler>
  D& keyDown(Handler handler);
  template <class Control, class Callback, class Handler>
  D& hook(Callback Control::*member, Handler handler);
  D& open(std::function<void(W_Main&)> f) { d.open = std::move(f); return *this; }
  operator ControlDesign() const { return d; }

private:
  // Adds a step to the row's bindings, after those already there.
  void thenBind(std::function<void(W_Main&)> step);
  ControlDesign d;
};

// Colours are written as in the design, &hRRGGBB.
inline QColor rgb(unsigned v) { return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }

using DesignTable = std::vector<ControlDesign>;
// clang-format on
