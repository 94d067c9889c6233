/*
 * Copies a whole header by plain assignment, its file part included.
 */
#include "devices/box/xutFetchHeader.h"

void CxutFetchHeader::Assign(const CxutFetchHeader& other)
{
    *this = other;
}
