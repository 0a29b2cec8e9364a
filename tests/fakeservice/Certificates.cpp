/*
 * Builds the two-certificate chain that a TLS test server needs: a self-signed authority with its
 * own key, then a server certificate signed by that key. makeRunCertificates makes both in memory
 * and writes the four PEM files only once they are complete. The authority has to come first,
 * because makeCert takes the issuer name, the authority key identifier and the signing key of the
 * server certificate from it. OpenSSL objects sit in unique_ptr types, so an exception from check
 * frees whatever exists by then.
 */
#include "fakeservice/Certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace fakeservice {

namespace {

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("certificate set-up failed: ") + what);
}

Key makeKey() {
  Key key(EVP_EC_gen("P-256"));
  check(key != nullptr, "key");
  return key;
}

// X509_add_ext stores a copy, so the extension made here has to be freed in either case; freeing
// it before the check keeps a throw from leaking it.
void addExtension(X509* cert, X509V3_CTX* ctx, int nid, const std::string& value) {
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, ctx, nid, value.c_str());
  check(ext != nullptr, "extension");
  const int ok = X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
  check(ok == 1, "extension");
}

// issuer == nullptr makes a self-signed certificate authority.
Cert makeCert(EVP_PKEY* key, EVP_PKEY* signingKey, X509* issuer, long serial, const std::string& commonName,
              const std::string& altNames) {
  Cert cert(X509_new());
  check(cert != nullptr, "certificate");
  X509* x = cert.get();
  // The field counts from zero: 2 means X.509 version 3, the version that permits extensions.
  check(X509_set_version(x, 2) == 1, "version");
  check(ASN1_INTEGER_set(X509_get_serialNumber(x), serial) == 1, "serial");
  // An hour in the past, so a client whose clock runs slightly behind still accepts it.
  check(X509_gmtime_adj(X509_getm_notBefore(x), -3600) != nullptr, "validity");
  check(X509_gmtime_adj(X509_getm_notAfter(x), 30L * 24 * 3600) != nullptr, "validity");
  check(X509_set_pubkey(x, key) == 1, "public key");
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Tessivo fake service"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  check(X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name) == 1, "issuer");

  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer ? issuer : x, x, nullptr, nullptr, 0);
  if (!issuer) {
    addExtension(x, &ctx, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(x, &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    addExtension(x, &ctx, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(x, &ctx, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(x, &ctx, NID_ext_key_usage, "serverAuth");
    addExtension(x, &ctx, NID_subject_alt_name, altNames);
  }
  // The authority identifier is taken from the issuer's subject identifier. In a self-signed
  // certificate that is the one added here, so this order matters.
  addExtension(x, &ctx, NID_subject_key_identifier, "hash");
  addExtension(x, &ctx, NID_authority_key_identifier, "keyid:always");
  // The signature covers the fields and extensions above, so nothing in the certificate may change
  // after it.
  check(X509_sign(x, signingKey, EVP_sha256()) > 0, "signature");
  return cert;
}

struct FileClose {
  void operator()(FILE* f) const { fclose(f); }
};

void writeCert(const std::string& path, X509* cert) {
  std::unique_ptr<FILE, FileClose> f(fopen(path.c_str(), "wb"));
  check(f != nullptr, "write certificate");
  check(PEM_write_X509(f.get(), cert) == 1, "write certificate");
}

void writeKey(const std::string& path, EVP_PKEY* key) {
  std::unique_ptr<FILE, FileClose> f(fopen(path.c_str(), "wb"));
  check(f != nullptr, "write key");
  check(PEM_write_PrivateKey(f.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "write key");
}

}  // namespace

RunCertificates makeRunCertificates(const std::string& folder, const std::string& extraDnsNames) {
  Key caKey = makeKey();
  Cert ca = makeCert(caKey.get(), caKey.get(), nullptr, 1, "Tessivo fake service CA", {});
  Key serverKey = makeKey();
  std::string altNames = "DNS:localhost,IP:127.0.0.1,IP:::1";
  // The extra names are appended as they stand, so each needs its own prefix, as in
  // "DNS:a.localhost,DNS:b.localhost".
  if (!extraDnsNames.empty()) altNames += "," + extraDnsNames;
  Cert server = makeCert(serverKey.get(), caKey.get(), ca.get(), 2, "127.0.0.1", altNames);

  RunCertificates out;
  out.caPath = folder + "/ca.pem";
  out.serverCertPath = folder + "/server.pem";
  out.serverKeyPath = folder + "/server-key.pem";
  writeCert(out.caPath, ca.get());
  writeKey(folder + "/ca-key.pem", caKey.get());
  writeCert(out.serverCertPath, server.get());
  writeKey(out.serverKeyPath, serverKey.get());
  return out;
}

}  // namespace fakeservice
