#pragma once
// The one-line binding forms of the design tables: each finds its control by
// the row's name when the builder binds, and ties one of its events to a
// window handler.
#include <QObject>
#include <stdexcept>
#include <utility>

#include "mainwindow/W_Main.h"
#include "mainwindow/layout/Design.h"

inline void D::thenBind(std::function<void(W_Main&)> step) {
  std::function<void(W_Main&)> before = std::move(d.bind);
  d.bind = [before = std::move(before), step = std::move(step)](W_Main& w) {
    if (before) before(w);
    step(w);
  };
}

namespace designbinding {
template <class Control>
Control& control(W_Main& w, const QString& name) {
  auto* c = dynamic_cast<Control*>(w._ControlByName(name));
  if (!c) throw std::logic_error("binding to a control that is not built: " + name.toStdString());
  return *c;
}
}  // namespace designbinding

template <class Control, class... SignalArgs, class Handler>
D& D::on(void (Control::*signal)(SignalArgs...), Handler handler) {
  const QString name = d.name;
  thenBind([name, signal, handler](W_Main& w) {
    QObject::connect(&designbinding::control<Control>(w, name), signal, &w, handler);
  });
  return *this;
}

template <class Handler>
D& D::keyDown(Handler handler) {
  const QString name = d.name;
  thenBind([name, handler](W_Main& w) {
    QObject* c = w._ControlByName(name);
    // Fields and text areas both carry a KeyDown; the handler is given the key.
    auto call = [&w, handler](const QString& key, int) { return (w.*handler)(key); };
    if (auto* f = dynamic_cast<TextField*>(c))
      f->KeyDown = call;
    else
      designbinding::control<TextArea>(w, name).KeyDown = call;
  });
  return *this;
}

template <class Control, class Callback, class Handler>
D& D::hook(Callback Control::*member, Handler handler) {
  const QString name = d.name;
  thenBind([name, member, handler](W_Main& w) {
    designbinding::control<Control>(w, name).*member = [&w, handler](auto&&... args) {
      return (w.*handler)(std::forward<decltype(args)>(args)...);
    };
  });
  return *this;
}
