/*
 * Hands renderers a document palette colour as three plain ints.
 */
#include "data/grnPalette.h"

CgrnRGB grnGetPaletteEntry(int n)
{
    const CdocColour colour = docPaletteColour(n);
    return {colour.Red(), colour.Green(), colour.Blue()};
}
