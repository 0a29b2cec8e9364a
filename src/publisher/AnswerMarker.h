#pragma once
#include <QString>

// How the publisher's update requests read their answers: the decoded
// answer holds the marker as a word of its own, letter case ignored, so an
// answer "Unsuccessful" does not pass for "Success".
namespace answermarker {

// True when marker stands in text with no letter, digit or "_" right before
// or after it. An empty marker is never found.
bool holdsWord(const QString& text, const QString& marker);

// The log line of an update's outcome: "Update success", or
// "Update Failure: " followed by the decoded answer.
QString outcomeLine(bool success, const QString& decodedAnswer);

}  // namespace answermarker
