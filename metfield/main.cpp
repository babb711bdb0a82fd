// Metfield: ordinary kriging of one meteorological variable from station series onto a zone grid.
#include "metfield.hpp"

int main()
{
    rt::init("Metfield");
    metfield::KRIGING();
}
