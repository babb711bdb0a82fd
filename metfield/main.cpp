// Metfield's entry point: the program's name for its messages, then the run.
#include "metfield.hpp"

int main()
{
    rt::init("Metfield");
    metfield::KRIGING();
}
