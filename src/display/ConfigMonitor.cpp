#include "ConfigMonitor.h"

#include "diagnostics/untLog.h"
#include "platform/IniFile.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString Secao = "MONITOR";
}

TFrmConfigMonitor::TFrmConfigMonitor(QWidget* p_Pai) : QDialog(p_Pai)
{
    setObjectName("FrmConfigMonitor");
    setWindowTitle("Configurações do Monitor de Senhas");
    auto* layout = new QVBoxLayout(this);
    FResumo = new QLabel(this);
    FResumo->setObjectName("LblResumo");
    FResumo->setTextFormat(Qt::PlainText);
    layout->addWidget(FResumo);
    auto* cancelar = new QPushButton("Cancelar", this);
    cancelar->setObjectName("BtBtnCancelar");
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(cancelar, 0, Qt::AlignRight);
}

void TFrmConfigMonitor::showEvent(QShowEvent* p_Evento)
{
    FResumo->setText("Tipos de senha: " + (TipoSenhaMonitor().isEmpty() ? "todos" : TipoSenhaMonitor())
                     + "\nRepetir som: " + StatusSom() + "\nDesligar: " + StatusDesligar() + " às "
                     + HoraEncerraDesliga() + "\nMensagem do rodapé: " + MensagemRodape()
                     + "\nVelocidade: " + QString::number(VelocidadeMSGRodape())
                     + "   Incremento: " + QString::number(IncVelocidadeMSGRodape()) + "\n\nArquivo: "
                     + ArquivoConfiguracao());
    QDialog::showEvent(p_Evento);
}

QString TFrmConfigMonitor::ArquivoConfiguracao()
{
    return PastaDoExecutavel() + "ROZERERO.ini";
}

QString TFrmConfigMonitor::Le(const QString& p_Chave, const QString& p_Padrao) const
{
    return TIniFile(ArquivoConfiguracao()).ReadString(Secao, p_Chave, p_Padrao);
}

QString TFrmConfigMonitor::TipoSenhaMonitor() const { return Le("TIPO_SENHA", QString()); }
QString TFrmConfigMonitor::StatusSom() const { return Le("REPETIR_SOM", "N"); }
QString TFrmConfigMonitor::StatusDesligar() const { return Le("ENCERRAR_DESLIGAR", "N"); }
QString TFrmConfigMonitor::HoraEncerraDesliga() const { return Le("HORA_ENCERRA", "00:00"); }
QString TFrmConfigMonitor::MensagemRodape() const { return Le("MENSAGEM_RODAPE", QString()); }

int TFrmConfigMonitor::VelocidadeMSGRodape() const
{
    return TIniFile(ArquivoConfiguracao()).ReadInteger(Secao, "VELOCIDADE_MSG_RODAPE", 30);
}

int TFrmConfigMonitor::IncVelocidadeMSGRodape() const
{
    return TIniFile(ArquivoConfiguracao()).ReadInteger(Secao, "INC_VELOCIDADE_MSG_RODAPE", 1);
}

void TFrmConfigMonitor::GravaConfiguracoes(const QString& p_TipoSenha, const QString& p_RepetirSom,
                                           const QString& p_EncerrarDesligar, const QString& p_HoraEncerra,
                                           const QString& p_MensagemRodape, const QString& p_Velocidade,
                                           const QString& p_IncVelocidade)
{
    TIniFile ini(ArquivoConfiguracao());
    ini.WriteString(Secao, "TIPO_SENHA", p_TipoSenha);
    ini.WriteString(Secao, "REPETIR_SOM", p_RepetirSom);
    ini.WriteString(Secao, "ENCERRAR_DESLIGAR", p_EncerrarDesligar);
    ini.WriteString(Secao, "HORA_ENCERRA", p_HoraEncerra);
    ini.WriteString(Secao, "MENSAGEM_RODAPE", p_MensagemRodape);
    ini.WriteString(Secao, "VELOCIDADE_MSG_RODAPE", p_Velocidade);
    ini.WriteString(Secao, "INC_VELOCIDADE_MSG_RODAPE", p_IncVelocidade);
}
