<?xml version="1.0" encoding="UTF-8"?>
<!-- Surface test result: drive head, the speed graph, the counters and the log. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>
  <xsl:template match="/KelvoraReport">
    <html>
      <head>
        <title>Drive test result</title>
        <style type="text/css">
          body { font-family: sans-serif; background-color: #FFFFFF; color: #000000; margin: 16px; }
          h1 { font-size: 18px; margin: 0 0 8px 0; }
          table.head td { padding: 2px 12px 2px 0; }
          td.key { font-weight: bold; }
          .log { font-family: monospace; border-top: 1px solid #999999; margin-top: 12px; padding-top: 8px; }
        </style>
      </head>
      <body>
        <h1><xsl:value-of select="@app"/> - Drive test result</h1>
        <table class="head">
          <tr><td class="key">MODEL:</td><td><xsl:value-of select="@model"/></td></tr>
          <tr><td class="key">FW:</td><td><xsl:value-of select="@firmware"/></td></tr>
          <tr><td class="key">SN:</td><td><xsl:value-of select="@serial"/></td></tr>
          <tr><td class="key">LBA:</td><td><xsl:value-of select="@LBA"/></td></tr>
          <tr><td class="key">Time:</td><td><xsl:value-of select="@time"/></td></tr>
        </table>
        <table>
          <tr>
            <xsl:if test="REPORT/@chart">
              <td valign="top"><img src="{REPORT/@chart}" width="420" alt="Speed graph"/></td>
            </xsl:if>
            <xsl:if test="REPORT/@stat">
              <td valign="top"><img src="{REPORT/@stat}" alt="Block counters"/></td>
            </xsl:if>
          </tr>
        </table>
        <xsl:if test="REPORT/@overview">
          <p><img src="{REPORT/@overview}" width="640" alt="Whole-test overview"/></p>
        </xsl:if>
        <div class="log">
          <xsl:for-each select="REPORT/Property">
            <xsl:value-of select="@Value"/><br/>
          </xsl:for-each>
        </div>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
