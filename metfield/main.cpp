#include "metfield.hpp"

int main()
{
    rt::init("Metfield");
    metfield::KRIGING();
}
