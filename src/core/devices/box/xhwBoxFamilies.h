#pragma once
#include <memory>

class CxhwBox;
class CxhwDriver;

// What a box asks of the code that knows every logger family: the driver of a
// box type, and whether the logger still answers on the link the box holds.
// The manager's folder answers (xhwGetFamilies), and a box is built with it,
// so that the box calls nothing above its own folder.
class CxhwBoxFamilies
{
public:
    virtual ~CxhwBoxFamilies() = default;

    // Every type has one (no logger and unknown types the driver that has no
    // operations).
    virtual std::unique_ptr<CxhwDriver> MakeDriver(int boxType) const = 0;
    // Identifies the logger again after draining waiting input (0.3 s a byte
    // when slow, else 0.02 s); each link family answers its own way.
    virtual bool IsLinkOpen(CxhwBox& box, bool drain, bool slowDrain) const = 0;
};
