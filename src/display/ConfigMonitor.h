// The workstation's display settings (ROZERERO.ini beside the program,
// section MONITOR) and the dialog that shows them.
#pragma once

#include <QDialog>
#include <QString>

class TFrmConfigMonitor : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmConfigMonitor(QWidget* p_Pai = nullptr);

    // Each getter reads the file again: nothing is cached.
    QString TipoSenhaMonitor() const;
    QString StatusSom() const;
    QString StatusDesligar() const;
    QString HoraEncerraDesliga() const;
    QString MensagemRodape() const;
    int VelocidadeMSGRodape() const;
    int IncVelocidadeMSGRodape() const;

    // Writes the seven keys in this order through one INI object.
    static void GravaConfiguracoes(const QString& p_TipoSenha, const QString& p_RepetirSom,
                                   const QString& p_EncerrarDesligar, const QString& p_HoraEncerra,
                                   const QString& p_MensagemRodape, const QString& p_Velocidade,
                                   const QString& p_IncVelocidade);
    static QString ArquivoConfiguracao();

protected:
    void showEvent(QShowEvent* p_Evento) override;

private:
    QString Le(const QString& p_Chave, const QString& p_Padrao) const;
    class QLabel* FResumo = nullptr;
};
