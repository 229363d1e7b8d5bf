#include "OrganComposer.h"

void registerDigestiveComposers(ComposerRegistry &)
{
}
