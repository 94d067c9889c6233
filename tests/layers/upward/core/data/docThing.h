#pragma once

// Declared by the data, defined by the document: they stand side by side.
int docThingSize();
