#include "module/application_scope.h"

namespace redeem::module {
namespace {
// QApplication keeps references to its arguments for its whole life.
int argumentCount = 1;
char programName[] = "Redeem";
char *arguments[] = {programName, nullptr};
} // namespace

ApplicationScope::ApplicationScope()
{
    if (!QCoreApplication::instance())
        owned_ = std::make_unique<QApplication>(argumentCount, arguments);
}

ApplicationScope::~ApplicationScope() = default;

} // namespace redeem::module
