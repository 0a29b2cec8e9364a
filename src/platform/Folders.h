#pragma once
#include <QString>

// Where the program keeps things. Tests point these elsewhere through the
// usual XDG variables and TESSIVO_RESOURCES.
namespace Folders {
QString applicationData();  // the user's application-data folder
QString PVXapp();           // applicationData() + "/PVXapp"
QString documents();        // the user's documents folder
QString certificates();     // documents() + "/Tessivo/Certificates"
// The resources folder beside the program: "<executable> Resources".
QString resources();
void setResourcesOverride(const QString& path);  // for tests
// Makes the folder (and its parents) when missing; a folder made here is
// readable by the user only. False when it isn't there afterwards.
bool makePrivateFolder(const QString& path);
}  // namespace Folders
