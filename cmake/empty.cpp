// Placeholder translation unit: the JUCE module sources are added by CMake.
