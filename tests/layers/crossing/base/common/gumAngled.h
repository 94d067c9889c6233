#pragma once
#include <views/guvThing.h>
#include "wx/frame.h"
#include <wx/string.h>
#include <vector>
