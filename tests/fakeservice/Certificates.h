#pragma once
#include <string>

namespace fakeservice {

// A certificate authority and a server certificate made for one run, written
// as PEM files into a folder: ca.pem, ca-key.pem, server.pem, server-key.pem.
struct RunCertificates {
  std::string caPath;
  std::string serverCertPath;
  std::string serverKeyPath;
};

// The server certificate names 127.0.0.1, ::1, localhost and the extra DNS
// names given. Throws std::runtime_error when OpenSSL fails.
RunCertificates makeRunCertificates(const std::string& folder, const std::string& extraDnsNames);

}  // namespace fakeservice
