// The program that carries the suites' precompiled headers (tests/support/CMakeLists.txt): its
// own code is nothing, its headers are what every suite includes.
int main()
{
    return 0;
}
