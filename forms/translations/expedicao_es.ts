<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="pt_BR">
<context>
    <name>DialogTexts</name>
    <message>
        <source>Warning</source>
        <translation>Advertencia</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Sí</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>&amp;Abort</source>
        <translation>&amp;Abortar</translation>
    </message>
    <message>
        <source>&amp;Retry</source>
        <translation>&amp;Reintente</translation>
    </message>
    <message>
        <source>&amp;Ignore</source>
        <translation>&amp;Pasar por alto</translation>
    </message>
    <message>
        <source>&amp;All</source>
        <translation>&amp;Todo</translation>
    </message>
    <message>
        <source>N&amp;o to All</source>
        <translation>N&amp;o a todo</translation>
    </message>
    <message>
        <source>Yes to &amp;All</source>
        <translation>Sí &amp;a todo</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Ayudar</translation>
    </message>
</context>
<context>
    <name>ProgressWindow</name>
    <message>
        <source>Gerando relatório ...</source>
        <translation>Generando informe ...</translation>
    </message>
    <message>
        <source>Linhas lidas:</source>
        <translation>Líneas leídas:</translation>
    </message>
    <message>
        <source>Páginas montadas:</source>
        <translation>Páginas compuestas:</translation>
    </message>
    <message>
        <source>Páginas gravadas:</source>
        <translation>Páginas grabadas:</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Executando a consulta ...</source>
        <translation>Ejecutando la consulta ...</translation>
    </message>
    <message>
        <source>Tempo decorrido:</source>
        <translation>Tiempo transcurrido:</translation>
    </message>
</context>
<context>
    <name>TF_Print_Form5</name>
    <message>
        <source>Relatorio</source>
        <translation>Reporte</translation>
    </message>
    <message>
        <source>&amp;Visualiza</source>
        <translation>&amp;Ver</translation>
    </message>
    <message>
        <source>Exibir o relatório em vídeo</source>
        <translation>Vea el informe en video</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprime</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Imprimir el informe</translation>
    </message>
    <message>
        <source>&amp;Envia</source>
        <translation>&amp;Envia</translation>
    </message>
    <message>
        <source>Enviar E-mail</source>
        <translation>Enviar correo</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <translation>Cierre la ventana</translation>
    </message>
</context>
<context>
    <name>TF_Preview</name>
    <message>
        <source>Localizar ...</source>
        <translation>Buscar ...</translation>
    </message>
    <message>
        <source>Localizar próxima</source>
        <translation>Buscar siguiente</translation>
    </message>
    <message>
        <source>Localizar anterior</source>
        <translation>Buscar anterior</translation>
    </message>
    <message>
        <source>Miniaturas</source>
        <translation>Miniaturas</translation>
    </message>
    <message>
        <source>Exportar PDF ...</source>
        <translation>Exportar PDF ...</translation>
    </message>
    <message>
        <source>Exportar planilha ...</source>
        <translation>Exportar hoja de cálculo ...</translation>
    </message>
    <message>
        <source>Localizar:</source>
        <translation>Buscar:</translation>
    </message>
    <message>
        <source>Ocorrência anterior (Shift+F3)</source>
        <translation>Coincidencia anterior (Shift+F3)</translation>
    </message>
    <message>
        <source>Próxima ocorrência (F3)</source>
        <translation>Siguiente coincidencia (F3)</translation>
    </message>
    <message>
        <source>Fechar a busca (Esc)</source>
        <translation>Cerrar la búsqueda (Esc)</translation>
    </message>
    <message>
        <source>Página %1: %2 de %3</source>
        <translation>Página %1: %2 de %3</translation>
    </message>
    <message>
        <source>Nenhuma ocorrência de &quot;%1&quot;.</source>
        <translation>Ninguna coincidencia de &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Gerando página %1...</source>
        <translation>Generando página %1...</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Página %1 de %2</translation>
    </message>
    <message>
        <source>Nenhuma página.</source>
        <translation>Ninguna página.</translation>
    </message>
    <message>
        <source>O relatório não pôde ser gerado.</source>
        <translation>No se pudo generar el informe.</translation>
    </message>
    <message>
        <source>Geração do relatório cancelada.</source>
        <translation>Generación del informe cancelada.</translation>
    </message>
    <message>
        <source>Exportar PDF</source>
        <translation>Exportar PDF</translation>
    </message>
    <message>
        <source>Arquivos PDF (*.pdf)</source>
        <translation>Archivos PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Exportar planilha</source>
        <translation>Exportar hoja de cálculo</translation>
    </message>
    <message>
        <source>Planilhas do Excel (*.xlsx);;Texto separado por ponto e vírgula (*.csv)</source>
        <translation>Hojas de Excel (*.xlsx);;Texto separado por punto y coma (*.csv)</translation>
    </message>
    <message>
        <source>Arquivo gravado: %1</source>
        <translation>Archivo grabado: %1</translation>
    </message>
</context>
</TS>
