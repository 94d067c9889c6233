#pragma once
#include "document/docThing.h"
