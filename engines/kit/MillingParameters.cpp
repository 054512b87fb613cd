/*
 * Builds the table of parameters, defaults and rules that the milling engines start from, joining
 * the shared tool and plane rows with the milling rows listed here. Each number row gives its inch
 * default before its metric one, as in 4.5 and 115.0 for the feed.
 */
#include "MillingParameters.h"

#include "PlaneParameters.h"

namespace enginekit {

const std::array<ParamSpec, 24>& MillingParameterTable() {
  using K = ParamKind;
  constexpr auto P = ParamRule::Positive;
  // The finish thickness defaults to 0, so it takes this rule and not Positive.
  constexpr auto B = ParamRule::Bounded;
  // The rows after the tool and the planes.
  static constexpr std::array<ParamSpec, 18> kOwn{{
      {"Speed", K::Double, 1300, 1300, nullptr, P},
      {"Feed", K::Double, 4.5, 115.0, nullptr, P},
      {"CAM_SpeedFactor", K::Double, 1.0, 1.0, nullptr, P},
      {"CAM_FeedFactor", K::Double, 1.0, 1.0, nullptr, P},
      // A depth per pass of 0 is no pass: the tool would go to the full depth at once.
      {"CAM_MillDepthOnPass", K::Double, 1.0, 20.0, nullptr, P},
      {"CAM_MillFinishThickness", K::Double, 0, 0, nullptr, B},
      {"CAM_MillFinishFinishPassCut", K::Short, 1, 1},
      {"CAM_MillOffsetAmount", K::Double, 0.5, 12.0, nullptr, B},
      {"CAM_ToolSecondFeed", K::Double, 2.1, 50.0, nullptr, P},
      {"CAM_MillZFeedFactor", K::Double, 1.0, 1.0, nullptr, P},
      {"CAM_MillFinishFeed", K::Double, 4.5, 115.0, nullptr, P},
      {"CAM_MillFinishSpeed", K::Double, 1300, 1300, nullptr, P},
      {"CAM_MillTrajectoryType", K::Text, 0, 0, "Spiral"},
      {"CAM_MillEntryMethod", K::Text, 0, 0, "Plunge"},
      {"CAM_MillCutDirection", K::Text, 0, 0, "Climb Milling"},
      {"CAM_MillFinishPass", K::Text, 0, 0, "Return To Start"},
      {"CAM_MillBoundaryType", K::Text, 0, 0, "Side"},
      {"CAM_MillLineLineFillet", K::Short, 1, 1},
  }};
  // The shared rows fill the first 6 places, 24 less 18. Rows are loaded and saved from an index
  // on, so their order matters.
  static const std::array<ParamSpec, 24> kTable = JoinParameters(kToolAndPlaneParameters, kOwn);
  return kTable;
}

}  // namespace enginekit
