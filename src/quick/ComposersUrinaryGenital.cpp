#include "OrganComposer.h"

void registerUrinaryGenitalComposers(ComposerRegistry &)
{
}
