/*
 * Keeps the edit command's built-in English texts in a table keyed by number and answers one
 * lookup at a time from it.
 */
#include "EditTexts.h"

#include <array>

#include "Texts.h"

namespace latheedit {

namespace {

// The size is part of the type, so a twelfth entry compiles only once 11 is raised.
constexpr std::array<lingo::Entry, 11> kEnglish = {{
    {103, "Can't edit this contour"},
    {105, "CAM Tool to Edit Lathe Polyline contour"},
    {106, "&CAM|&Contours|&Edit Lathe Polyline"},
    {107, "Edit Lathe Polyline"},
    {108, "Edit Lathe Polyline Contour"},
    {109, "Polyline Setup"},
    {110, "Define polyline points using dialogs panel"},
    {111, "Cancel"},
    {112, "Select Lathe Polyline contour to edit"},
    {114, "Edit Lathe Polyline Contour"},
    {115, "The polyline points came back in a form that cannot be written; the contour is unchanged."},
}};

}  // namespace

std::string Text(int32_t id) { return cmdkit::Texts(kComponent, kEnglish).Text(id); }

}  // namespace latheedit
