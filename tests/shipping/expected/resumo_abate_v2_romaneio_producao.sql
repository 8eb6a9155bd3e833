SELECT v.data_impressa data_producao,
       v.data_abate_lote_entrada data_abate,
       v.numero_lote,
       v.origem,
       MIN(v.data_validade) OVER() menor_data_validade,
       MAX(v.data_validade) OVER() maior_data_validade
  FROM korvu_ven.v_lote_abate_romaneio v
 WHERE 1 = 1
   AND V.SEQUENCIAL_ROMANEIO = :SEQ_ROM
   AND V.DATA_PRODUCAO between :DT_PROD_INI and :DT_PROD_FIM
 GROUP BY v.data_impressa, v.data_abate_lote_entrada, v.numero_lote, v.origem, v.data_validade
 ORDER BY v.numero_lote
