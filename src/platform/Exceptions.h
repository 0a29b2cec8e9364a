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
