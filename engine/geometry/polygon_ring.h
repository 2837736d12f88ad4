// The shape of a closed lot's ring: its orientation and its vertices, given
// as coordinate arrays of `count` vertices, with x to the right and y up.
//
// Formats differ on which way an outer ring runs (a shapefile takes a
// clockwise ring as an outer ring and a counter-clockwise one as a hole;
// GeoJSON the other way), so each output turns the rings it is handed.
#pragma once

namespace vastrel {

// Twice the signed area of the vertices taken as one closed ring: positive
// when it runs clockwise, negative when counter-clockwise, zero when it
// encloses nothing.
double ClockwiseArea(const double* x, const double* y, int count);

// Reverses a ring of negative ClockwiseArea, keeping its first vertex first
// (and its closing vertex last); leaves any other ring as it is.
void OrientClockwise(double* x, double* y, int count);

// True when at least three of the vertices differ in x or y.
bool HasThreeDistinctVertices(const double* x, const double* y, int count);

}  // namespace vastrel
