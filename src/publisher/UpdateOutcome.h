#pragma once
#include "platform/LogFn.h"
#include "service/ServiceCall.h"

// How the publisher's update requests report an answer: "Let's check the
// result", then "Update success" when the answer held the request's marker,
// else "Update Failure: " followed by the decoded answer.
void logUpdateOutcome(const ServiceAnswer& answer, const LogFn& log);
