#pragma once
#include <QString>

#include "orders/CertificatePage.h"
#include "orders/PrintJob.h"

// What an order takes from the window before it waits for the service: the
// job it sends, and what its certificate and closing box will say. However
// late the answer comes, and whatever the person chose meanwhile, they
// describe the order sent.
namespace placedorder {

struct Taken {
  printjob::Input job;
  // All of the certificate but what only the answer and the moment of
  // making give: the job text, the date, the backdrop.
  certificate::Content certificate;
  QString caption;         // the chosen artwork's caption: the certificate's file name
  bool printDate = false;  // the date is printed, or the dotted line
};

// The texts table key of the box that closes a placed order.
QString placedTextKey(bool proof);

// The certificate of the taken order once its answer named the job: the
// job text and the date line (the long date, or the dotted line when no
// date is printed) go in; nothing else changes.
certificate::Content finished(const Taken& taken, const QString& jobText, const QString& longDate);

}  // namespace placedorder
