#include "WorkspaceFixture.h"

namespace ncsetup::test {
namespace {}  // namespace
}  // namespace ncsetup::test
