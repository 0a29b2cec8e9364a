#pragma once
#include <QString>

// Facts about this computer for the start-up log.
namespace SystemInformation {
QString ComputerName();
QString OSName();
QString OSVersionString();
QString UserName();
double PhysicalRAM();  // bytes
int ProcessorCount(int mode = 0);
}  // namespace SystemInformation
