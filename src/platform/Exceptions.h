#pragma once
#include <stdexcept>
#include <string>

// Failures travel as exceptions of one tree; a handler that can't go on logs
// and returns, and anything that escapes every handler is logged by App.
class RuntimeException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class NilObjectException : public RuntimeException {
 public:
  using RuntimeException::RuntimeException;
};
class JSONException : public RuntimeException {
 public:
  using RuntimeException::RuntimeException;
};
class KeyNotFoundException : public RuntimeException {
 public:
  using RuntimeException::RuntimeException;
};
class IOException : public RuntimeException {
 public:
  using RuntimeException::RuntimeException;
};
class OutOfBoundsException : public RuntimeException {
 public:
  using RuntimeException::RuntimeException;
};

// A request to leave the program at once. It travels up through every
// handler to the event loop; nothing but the application object stops it.
struct QuitRequested {
  int exitCode = 0;
};
