// Saves a picture of the whole screen of the X display in DISPLAY, for the
// README's picture of the running display. Usage: captura_tela FILE.png
#include "platform/InterfaceGrafica.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QTextStream>

int main(int argc, char** argv)
{
    QGuiApplication aplicacao(argc, argv);
    QTextStream erros(stderr);
    if (aplicacao.arguments().size() != 2) {
        erros << "usage: captura_tela FILE.png\n";
        return 2;
    }
    const QString arquivo = aplicacao.arguments().at(1);
    const QPixmap tela = CapturaTela();
    if (tela.isNull() || !tela.save(arquivo, "PNG")) {
        erros << "captura_tela: the screen could not be saved to " << arquivo << "\n";
        return 1;
    }
    return 0;
}
