#include "../data/datafixture.h"

namespace {
// The SQL driver of the database tests needs an application object.
const auto* const appEnvironment =
    ::testing::AddGlobalTestEnvironment(new provixm::data::test::AppEnvironment);
} // namespace
