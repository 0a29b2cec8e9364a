#include "mainwindow/W_Main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include "app/App.h"
#include "app/MenuBar.h"
#include "app/Strings.h"
#include "mainwindow/WindowEvents.h"
#include "mainwindow/WindowFit.h"
#include "mainwindow/layout/Steps.h"
#include "platform/Quitting.h"
#include "platform/ScopeExit.h"
#include "upload/Translator.h"

W_Main* W_Main::s_instance = nullptr;

W_Main& W_Main::instance() {
  if (!s_instance) {
    // The window is complete (built, opened) before anyone gets it; a failure
    // on the way leaves no half-made window behind.
    auto* w = new W_Main();
    s_instance = w;
    auto unmade = onScopeExit([w] {
      s_instance = nullptr;
      delete w;
    });
    w->Layout();
    w->CreateControls();
    w->AddMenuHandlers();
    w->runOpenPass();
    w->Event_Open();
    unmade.release();
  }
  return *s_instance;
}

W_Main* W_Main::existing() {
  return s_instance;
}

LogFn W_Main::logFn() {
  return &App::debuglog;
}

W_Main::W_Main(QWidget* parent) : QMainWindow(parent) {
  setAttribute(Qt::WA_DeleteOnClose, false);
}

W_Main::~W_Main() {
  if (s_instance == this) s_instance = nullptr;
}

void W_Main::Layout() {
  setMenuBar(&MainMenuBar::instance());
  m_central = new QWidget(this);
  m_central->setObjectName(QStringLiteral("W_Main_content"));
  setCentralWidget(m_central);
  // The window opens with the focus on its background rather than in its
  // first text field, so the arrow keys are the window's until the user
  // clicks into a field.
  m_central->setFocus();
  setWindowTitle(QStringLiteral("Tessivo"));
  setMaximumSize(32000, 32000);
  fitToScreen(QSize());
  m_central->resize(1024, 768);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0x29, 0x29, 0x29));
  setPalette(pal);
  setAutoFillBackground(true);
}

void W_Main::CreateControls() {
  _CreateControls0();
  _CreateControls1();
  _CreateControls2();
  _CreateControls3();
  _CreateControls4();
  _CreateControls5();
  _CreateControls6();
  _CreateControls7();
}

void W_Main::_CreateControls0() {
  buildStep(designStep1());
}
void W_Main::_CreateControls1() {
  buildStep(designStep2());
}
void W_Main::_CreateControls2() {
  buildStep(designStep3());
}
void W_Main::_CreateControls3() {
  buildStep(designStep4());
}
void W_Main::_CreateControls4() {
  buildStep(designStep5());
}
void W_Main::_CreateControls5() {
  buildStep(designStep6());
}
void W_Main::_CreateControls6() {
  buildStep(designStep7());
}
void W_Main::_CreateControls7() {
  buildStep(designStep8());
}

void W_Main::AddMenuHandlers() {
  // About is the one entry the window answers; Exit and Edit are the bar's own.
  auto* bar = qobject_cast<MainMenuBar*>(menuBar());
  if (!bar) return;
  connect(bar->FileAbout, &QAction::triggered, this, [this] { _FileAbout_Action(); });
}

QAction* W_Main::MenuItem(const QString& name) const {
  auto* bar = qobject_cast<MainMenuBar*>(menuBar());
  return bar ? bar->Item(name) : nullptr;
}

void W_Main::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  Event_Resizing();
  applyLocks();
  Event_Resized();
  refitToFrame();
}

void W_Main::moveEvent(QMoveEvent* e) {
  QMainWindow::moveEvent(e);
  refitToFrame();
}

QSize W_Main::frameAround() const {
  return frameGeometry().size() - geometry().size();
}

void W_Main::refitToFrame() {
  if (!m_fittedFrame || !isVisible()) return;
  const QSize frame = frameAround();
  if (frame != *m_fittedFrame) fitToScreen(frame);
}

void W_Main::fitToScreen(const QSize& frame) {
  const QSize design(1024, 768 + menuBar()->sizeHint().height());
  const QScreen* on = screen() ? screen() : QGuiApplication::primaryScreen();
  const QRect available = on ? on->availableGeometry() : QRect();
  const QSize size = windowfit::fitted(design, available.size(), frame);
  if (isVisible()) m_fittedFrame = frame;
  setMinimumSize(size);
  if (width() > size.width() || height() > size.height() || !isVisible()) resize(size);
  // Shown lower than the design: it sits where the whole of it can be seen.
  if (isVisible() && size != design && !available.contains(frameGeometry())) move(available.topLeft());
}

void W_Main::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // A window manager may report its frame only later: a move or resize then
  // fits the window again. On another screen it fits that screen.
  fitToScreen(frameAround());
  if (!m_followsScreen && windowHandle()) {
    m_followsScreen = true;
    connect(windowHandle(), &QWindow::screenChanged, this, [this] { fitToScreen(frameAround()); });
  }
}

void W_Main::closeEvent(QCloseEvent* e) {
  // Closing the main window ends the program: a handler still waiting
  // underneath (on the service, a transfer, an import) ends its wait.
  quitting::request();
  // A closed main window is gone, even when its close handling fails: the
  // next instance() makes a new one.
  auto forget = onScopeExit([this] {
    if (s_instance == this) s_instance = nullptr;
    retire();
  });
  e->accept();
  Event_Close();
}

void W_Main::retire() {
  // Handlers that let pending events run may still be on the stack when the
  // window closes (a smooth scroll, a page change): deleting it then would
  // pull the window from under them. It goes when the program ends.
  hide();
  if (QCoreApplication* app = QCoreApplication::instance()) {
    QPointer<W_Main> self(this);
    connect(app, &QCoreApplication::aboutToQuit, app, [self] { delete self.data(); });
  }
}

void W_Main::keyPressEvent(QKeyEvent* e) {
  // Only keys that no control consumed arrive here. A text field passes on
  // some keys it has no use for (Up, Down, Return): they are still typing,
  // so they are neither handled nor logged.
  if (windowevents::isTextEntry(QApplication::focusWidget())) return;
  QString key = e->text();
  switch (e->key()) {
    case Qt::Key_Up:
      key = QString(QChar(30));
      break;
    case Qt::Key_Down:
      key = QString(QChar(31));
      break;
    case Qt::Key_Left:
      key = QString(QChar(28));
      break;
    case Qt::Key_Right:
      key = QString(QChar(29));
      break;
    default:
      break;
  }
  if (!key.isEmpty() && Event_KeyDown(key, e->key())) return;
  QMainWindow::keyPressEvent(e);
}
