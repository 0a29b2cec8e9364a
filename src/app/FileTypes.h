#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// One file format the open dialogs know by name.
struct FileType {
  QString Name;        // the name dialogs know it by; the MIME type for pictures
  QString Extensions;  // ".jfif;.jpe;.jpeg;.jpg": each with its ".", in order
  QString MacType;     // classic four-character type code
  QString MacCreator;  // classic four-character creator code
  QString UTI;         // uniform type identifier, empty when none

  // The type as text is its Name; the first conversion registers it.
  QString text() const;
  // The extensions without their points, lower case, in order.
  QStringList extensionList() const;
  // Whether a file name ends in one of the extensions (any letter case).
  bool matches(const QString& fileName) const;
};

// The three picture formats the program opens from the user's disks.
namespace FileTypes1 {
// The same shared record on every call.
const FileType& Jpeg();
const FileType& ImageXTiff();
const FileType& Png();
// The constant filter text naming all three, in the members' order.
QString All();
// Registers the three types; runs once in the early start-up.
void _Initialize();
}  // namespace FileTypes1

// Filter texts: type names separated by ";".
namespace FileTypes {
// "left;right" with any ";;" reduced to ";"; every type joined is registered.
QString join(const FileType& left, const FileType& right);
QString join(const QString& filter, const FileType& right);
// Makes a type known to the dialogs (idempotent; a later record of the same
// name replaces the earlier one).
void registerType(const FileType& type);
// The registered type of that name, if any. The three picture types are
// known from the start.
std::optional<FileType> registered(const QString& name);
// Whether an open dialog given the filter text offers this file.
bool offers(const QString& filter, const QString& fileName);
// The filter text as a Qt file dialog filter: one entry listing every
// extension of the named types, in both letter cases ("*.jpg *.JPG").
QString dialogFilter(const QString& filter);
}  // namespace FileTypes
