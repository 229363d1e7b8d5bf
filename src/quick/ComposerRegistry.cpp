/*
 * Stores one description composer and one conclusion composer per organ number and builds one
 * shared standard registry from the four organ-group registration functions. Lookups return a
 * pointer into the registry, or null where the number lies outside 1..OrganCount or nothing was
 * stored.
 */
#include "OrganComposer.h"

void ComposerRegistry::add(Organ organ, Composer describe, Composer conclude)
{
    const int n = int(organ);
    if (n < 1 || n > OrganCount)
        return;
    m_describe[n] = std::move(describe);
    m_conclude[n] = std::move(conclude);
}

const Composer *ComposerRegistry::description(Organ organ) const
{
    const int n = int(organ);
    return n >= 1 && n <= OrganCount && m_describe[n] ? &m_describe[n] : nullptr;
}

const Composer *ComposerRegistry::conclusion(Organ organ) const
{
    const int n = int(organ);
    return n >= 1 && n <= OrganCount && m_conclude[n] ? &m_conclude[n] : nullptr;
}

const ComposerRegistry &ComposerRegistry::standard()
{
    // Built once, on the first call. A later add for the same organ replaces an earlier one, so
    // the order of the four group calls settles any overlap.
    static const ComposerRegistry registry = [] {
        ComposerRegistry r;
        registerHeadNeckChestComposers(r);
        registerDigestiveComposers(r);
        registerGynaecologyComposers(r);
        registerUrinaryGenitalComposers(r);
        return r;
    }();
    return registry;
}
