#pragma once
#include <document/docThing.h>
#include <devices/box/xhwThing.h>
#include <cstdint>
