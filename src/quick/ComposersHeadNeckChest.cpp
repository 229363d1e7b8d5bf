#include "OrganComposer.h"

void registerHeadNeckChestComposers(ComposerRegistry &)
{
}
