/*
 * Holds compile-time constants only, so including it runs nothing and adds no link dependency.
 * Every id is braced registry-style text rather than a binary GUID, so code that needs the binary
 * form has to parse it first. The constants are pointers to characters: compare their text,
 * because == on two of them compares addresses.
 */
#pragma once
// Identities of the NcGeometry type library, its records and its public classes. Records
// carried inside automation values are typed by the library id and the record GUID.
#include <cstdint>

namespace geometry::ids {

inline constexpr const char* kTypeLibraryName = "NcGeometry";
inline constexpr const char* kTypeLibraryId = "{CA1C739E-1F5F-4ABC-B7BB-A38B95619DF3}";
// Major and minor are separate 16-bit numbers, as COM keeps them. The Windows registry writes a
// library version in hexadecimal, so 54.2 is listed there as 36.2.
inline constexpr uint16_t kTypeLibraryMajor = 54;
inline constexpr uint16_t kTypeLibraryMinor = 2;

// Records.
inline constexpr const char* kSegmentGuid = "{0B8F431B-63B1-44D0-9D7A-F5C68E607664}";
inline constexpr const char* kContourGuid = "{08C39B80-F2EF-4D3B-A4EA-5F82BBE52D4D}";
// A set has its own GUID, distinct from that of the single contour it holds many of, so the two
// can be told apart before any field is read.
inline constexpr const char* kContoursGuid = "{CCF189CB-F5E0-4332-9AD1-EC2966DCF20B}";
inline constexpr const char* kIntersTwoContGuid = "{1DA70F86-C326-49D3-B3AB-3B8865335050}";

// Public classes: ProgID, class id and default interface id.
struct ClassIds {
  // The entries below fill these fields by position. All three are plain text pointers, so
  // swapping the class id and interface id would still compile.
  const char* progId;
  const char* clsid;
  const char* iid;
};

inline constexpr ClassIds kNcGeometryTypes{"NcGeometry.NcGeometryTypes",
                                           "{CF1D7CC7-E14B-4090-BA1B-4536B5A085BB}",
                                           "{A0CE592A-C5EA-4F01-9629-A162F7E89097}"};
inline constexpr ClassIds kBoolean2D{"NcGeometry.Boolean2D",
                                     "{21EF5C7C-D15A-40A4-8F0B-F02D701F7902}",
                                     "{B53FA92A-A847-4FC7-800B-F022AA8313A0}"};
inline constexpr ClassIds kPointIntoContour{"NcGeometry.PointIntoContour",
                                            "{D2B5ABA2-6967-4CDE-AEC7-6CE2EC744191}",
                                            "{22964B08-8BF6-4E72-9515-354597054B59}"};
inline constexpr ClassIds kDefineIntersections{"NcGeometry.DefineIntersections",
                                               "{C7768E51-43AE-44CF-8C8B-B9EBF459F406}",
                                               "{0F60ACD3-2AD0-4146-9030-2EB08849D075}"};
inline constexpr ClassIds kInitializeContour{"NcGeometry.InitializeContour",
                                             "{342B7BE5-70BB-4BE1-BD8A-F57BCF7855C6}",
                                             "{094A0B20-1FFE-4D28-A239-27B392A4F053}"};
inline constexpr ClassIds kCAMContours{"NcGeometry.CAMContours",
                                       "{565FD7E3-2D1A-4D7E-AC26-08ACA1D625C6}",
                                       "{0A4DA81D-F4B6-47B4-B002-1DB53FB511ED}"};
inline constexpr ClassIds kCreateOffset{"NcGeometry.CreateOffset",
                                        "{F8088BA9-CCEC-4BAF-98C5-FB3664FF948B}",
                                        "{F24782A3-1CCD-474A-9936-868CE113AF36}"};

}  // namespace geometry::ids
