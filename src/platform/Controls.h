#pragma once
// The control classes of the program's windows. Most are thin: they give the
// Qt widget the name the design uses and the behaviour the design expects
// where Qt's default differs (no default buttons, plain-text labels, a
// check box whose Action also runs for changes made from code).
#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <functional>

class QMimeData;
class QPainter;
class QTabBar;

class Label : public QLabel {
  Q_OBJECT
 public:
  explicit Label(QWidget* parent = nullptr);
  // A one-line text too wide for the label is drawn with narrower letters
  // (down to 80 % of their width) instead of being cut off; the label's size
  // and font stay as they are.
  void setNarrowToFit(bool on);
  // The font the text is drawn with now.
  QFont shownFont() const;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  bool m_narrowToFit = false;
};

// A text the program writes into a field (setText, setTextOf) shows from its
// first character: a number's leading digits, never only its tail. The field
// the keyboard is in keeps its cursor after the text, where typing goes on.
class TextField : public QLineEdit {
  Q_OBJECT
 public:
  explicit TextField(QWidget* parent = nullptr);
  // Sets the text and, away from the keyboard, shows it from its start.
  void setText(const QString& text);
  // KeyDown: return true to swallow the key. Given the key as text.
  std::function<bool(const QString& key, int keyCode)> KeyDown;
  // A text too wide for the field is drawn with narrower letters (down to
  // 80 % of their width) before the field scrolls it; the field's size
  // stays as it is.
  void setNarrowToFit(bool on);
  // The width the field has for its text, in pixels.
  int textRoom() const;
 signals:
  void LostFocus();
  void GotFocus();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void fitText();
  void showStart();
  bool m_narrowToFit = false;
  int m_baseStretch = 0;  // the font's own stretch, before any narrowing
};

class TextArea : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit TextArea(QWidget* parent = nullptr);
  QString Text() const { return toPlainText(); }
  void SetText(const QString& t) { setPlainText(t); }
  std::function<bool(const QString& key, int keyCode)> KeyDown;
 signals:
  void LostFocus();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
};

class PushButton : public QPushButton {
  Q_OBJECT
 public:
  explicit PushButton(QWidget* parent = nullptr);

 protected:
  // The arrow keys are the window's (paging, scrolling), also while a
  // button has the keyboard: Qt's buttons would use them to move it on.
  void keyPressEvent(QKeyEvent* e) override;
};

class CheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit CheckBox(QWidget* parent = nullptr);
  bool Value() const { return isChecked(); }
  void SetValue(bool v) { setChecked(v); }
 signals:
  // Runs for clicks and for changes of the value made from code.
  void Action();
};

// Draws a filled shape with a border; groups other controls.
class Rectangle : public QWidget {
  Q_OBJECT
 public:
  explicit Rectangle(QWidget* parent = nullptr);
  QColor FillColor{Qt::white};
  QColor BorderColor{Qt::black};
  int BorderThickness = 1;
  int CornerWidth = 0;  // 0: square corners
  void setFill(const QColor& c) {
    FillColor = c;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override;
};

class RoundRectangle : public Rectangle {
  Q_OBJECT
 public:
  explicit RoundRectangle(QWidget* parent = nullptr);
};

// A drawing surface. Paint and mouse events are signals; the backdrop, when
// set, is drawn before Paint.
class Canvas : public QWidget {
  Q_OBJECT
 public:
  explicit Canvas(QWidget* parent = nullptr);
  QImage Backdrop;
  // MouseDown returns true to receive the drag and MouseUp.
  std::function<bool(int x, int y)> MouseDown;
 signals:
  void Paint(QPainter& g);
  void MouseDrag(int x, int y);
  void MouseUp(int x, int y);
  void MouseMove(int x, int y);
  void MouseExit();
  void DoubleClick(int x, int y);
  void MouseEnter();
  // Something dropped on a canvas that accepts drops (setAcceptDrops).
  void DropObject(const QMimeData* data, Qt::DropAction action);

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  bool m_dragging = false;
};

class ProgressBar : public QProgressBar {
  Q_OBJECT
 public:
  explicit ProgressBar(QWidget* parent = nullptr);
};

// A busy wheel: spins while visible.
class ProgressWheel : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressWheel(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  QTimer m_spin;
  int m_step = 0;
};

// A multi-column list.
class Listbox : public QTreeWidget {
  Q_OBJECT
 public:
  explicit Listbox(QWidget* parent = nullptr);
  void AddRow(const QStringList& cells);
  void RemoveAllRows() { clear(); }
  int RowCount() const { return topLevelItemCount(); }
  QString Cell(int row, int column) const;
  void SetCell(int row, int column, const QString& text);

  // Height of every row in pixels; 0 keeps the style's own.
  void SetDefaultRowHeight(int pixels);
  int DefaultRowHeight() const { return m_rowHeight; }
  // Cell hooks. The painter's origin is the cell's top-left corner; a hook
  // returns true when it has done the list's own drawing of that part.
  // The background hook runs first; the list then marks a selected row.
  std::function<bool(QPainter& g, int row, int column, int width, int height)> CellBackgroundPaint;
  // Runs before the cell's text is drawn; the text takes the pen colour the
  // hook leaves on the painter.
  std::function<bool(QPainter& g, int row, int column, int width, int height)> CellTextPaint;
  // A press on a cell, at x, y within it; true keeps the list from handling it.
  std::function<bool(int row, int column, int x, int y)> CellClick;

 protected:
  void mousePressEvent(QMouseEvent* e) override;

 private:
  int m_rowHeight = 0;
};

class Slider : public QSlider {
  Q_OBJECT
 public:
  explicit Slider(QWidget* parent = nullptr);
};

class UpDownArrows : public QWidget {
  Q_OBJECT
 public:
  explicit UpDownArrows(QWidget* parent = nullptr);
 signals:
  void Up();
  void Down();

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  QPushButton* m_up;
  QPushButton* m_down;
};

// A timer that knows its window. Mode: 0 off, 1 single shot, 2 repeating.
class Timer : public QTimer {
  Q_OBJECT
 public:
  enum RunModes { Off = 0, Single = 1, Multiple = 2 };
  explicit Timer(QObject* window = nullptr);
  int RunMode() const { return isActive() ? (isSingleShot() ? Single : Multiple) : Off; }
  void SetRunMode(int mode);
  int Period() const { return interval(); }
  void SetPeriod(int ms) { setInterval(ms); }
  // Arms a single shot from now, restarting one already pending.
  void Reset() { SetRunMode(Single); }
 signals:
  void Action();
};

// The tab control: a tab bar on top and one page widget per tab beneath.
// Pages lie at a fixed offset so that controls given in window coordinates
// can be placed on them without waiting for a layout pass.
class TabPanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int TabBarHeight = 20;
  explicit TabPanel(QWidget* parent = nullptr);
  void AddPage(const QString& caption);
  int PageCount() const { return int(m_pages.size()); }
  QWidget* Page(int index) const;
  int Value() const { return m_current; }
  // Shows the page and raises Change at once, as a click would.
  void SetValue(int index);
  QTabBar* tabBar() const { return m_bar; }
 signals:
  void Change();

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  QTabBar* m_bar;
  QList<QWidget*> m_pages;
  int m_current = -1;
  bool m_building = false;
};

class QKeyEvent;
// A dialog's default and cancel buttons: Return and Enter press the default
// button (when it is enabled), Escape the cancel button. True when the key
// was one of them and is used up.
bool pressDialogButton(QKeyEvent* e, QPushButton* defaultButton, QPushButton* cancelButton);

// A control's text, read or written only when the control exists.
QString textOf(const QLineEdit* field);
void setTextOf(QLineEdit* field, const QString& text);
QString captionOf(const QLabel* label);
void setCaptionOf(QLabel* label, const QString& text);

// Sets one colour of a widget's own palette.
void setRoleColour(QWidget* w, QPalette::ColorRole role, const QColor& colour);
