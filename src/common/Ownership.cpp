/*
 * Tests for a link, then for another owner, then for group or other write bits, and returns the
 * first that holds.
 */
#include "common/Ownership.h"

#include <sys/stat.h>

Distrust judgeOwnership(mode_t mode, uid_t owner, uid_t user)
{
    if (S_ISLNK(mode))
        return Distrust::SymbolicLink;
    if (owner != user)
        return Distrust::OtherOwner;
    if ((mode & (S_IWGRP | S_IWOTH)) != 0)
        return Distrust::OthersMayWrite;
    return Distrust::None;
}
