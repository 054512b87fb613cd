#pragma once
// The area a closed contour of lines encloses, for the threading tests.
#include <cmath>

#include "ContourRecords.h"

namespace lathethread::testing {

inline double ContourArea(const geometry::Contour& c) {
  double a = 0;
  for (int32_t i = 0; i < c.NumSegm; ++i)
    a += c.Segm[i].xyBeg[0] * c.Segm[i].xyEnd[1] - c.Segm[i].xyEnd[0] * c.Segm[i].xyBeg[1];
  return std::fabs(a) / 2;
}

}  // namespace lathethread::testing
