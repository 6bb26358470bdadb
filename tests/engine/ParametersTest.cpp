/*
 * Fails when the number of parameter ids is no longer 16.
 */
#include "Parameters.h"

#include <gtest/gtest.h>

TEST (Parameters, placeholder)
{
    EXPECT_EQ (dune::allParameterIds().size(), 16u);
}
