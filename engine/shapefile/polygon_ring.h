// The shape of a closed lot's ring: its orientation and its vertices.
//
// The shapefile format takes a clockwise ring as an outer ring and a
// counter-clockwise one as a hole, with x to the right and y up.
#pragma once

#include <shapefil.h>

namespace vastrel {

// Twice the signed area of the shape's vertices taken as one closed ring:
// positive when it runs clockwise, negative when counter-clockwise, zero
// when it encloses nothing.
double ClockwiseArea(const SHPObject& ring);

// Reverses a ring of negative ClockwiseArea, keeping its first vertex first
// (and its closing vertex last); leaves any other ring as it is.
void OrientClockwise(SHPObject& ring);

// True when at least three of the shape's vertices differ in x or y.
bool HasThreeDistinctVertices(const SHPObject& shape);

}  // namespace vastrel
