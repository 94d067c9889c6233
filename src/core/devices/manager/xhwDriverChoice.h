#pragma once
#include <memory>

class CxhwBoxFamilies;
class CxhwDriver;

// The driver of a box type; every type has one (no logger and unknown types
// the driver that has no operations).
std::unique_ptr<CxhwDriver> xhwMakeDriver(int boxType);

// Every logger family, as a box asks for them: the drivers and the link
// checks. Lives as long as the program.
const CxhwBoxFamilies& xhwGetFamilies();
