// The footer marquee: a line of text that scrolls across the control.
#pragma once

#include <QTimer>
#include <QWidget>

class TALScrollingText : public QWidget
{
    Q_OBJECT
public:
    TALScrollingText(QWidget* p_Pai, const QString& p_Nome);

    QString Text() const { return FTexto; }
    void SetText(const QString& p_Texto);
    // Milliseconds between two steps.
    int Speed() const { return FVelocidade; }
    void SetSpeed(int p_Velocidade);
    // Pixels moved per step.
    int PixelJump() const { return FPasso; }
    void SetPixelJump(int p_Passo) { FPasso = p_Passo; }
    bool Enabled() const { return FAtivo; }
    void SetEnabled(bool p_Ativo);
    int Posicao() const { return FPosicao; }

protected:
    void paintEvent(QPaintEvent* p_Evento) override;

private:
    void Avanca();
    int LarguraTexto() const;

    QString FTexto;
    int FVelocidade = 5;
    int FPasso = 1;
    bool FAtivo = false;
    int FPosicao = 0; // left edge of the text, from the control's left
    QTimer FTimer;
};
