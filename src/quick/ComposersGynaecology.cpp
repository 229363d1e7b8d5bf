#include "OrganComposer.h"

void registerGynaecologyComposers(ComposerRegistry &)
{
}
