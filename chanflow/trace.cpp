// Listing of the main trunk's geometry in the report.
#include "routines.hpp"
#include "rt/rt.hpp"

namespace chanflow {

void TRACE(const Network& net) {
    static const rt::Format title("('1',55X,'CANALE PRINCIPALE'//)");
    static const rt::Format heads(
        "(9X,'SEZIONE',4X,'LUNGHEZZA',7X,'LARGHEZZA',7X,'PENDENZA',6X,'QUOTA DEL',6X,'PORTATA',8X,'GAMMA'/"
        "21X,'TRONCO',9X,'LARGH.CUN',8X,'SCARPA',10X,'FONDO',6X,'CONTINUA',8X,'PUNTUALE',9X,'BAZIN'//)");
    // A section number of four digits (Chanflow has up to 1000 sections)
    // takes the blank before its field.
    static const rt::Format row("(9X,I4,4F15.3,F15.5,2F15.3)");
    rt::Unit& ris = rt::unit(kReportUnit);
    rt::write_fmt(ris, title, {});
    rt::write_fmt(ris, heads, {});
    for (int i = 1; i <= net.last[net.ntronco]; ++i)
        rt::write_fmt(ris, row, {i, net.L[i], net.bw[i], net.m[i], net.z[i], net.q[i], net.P[i], net.gamma[i]});
}

}  // namespace chanflow
